#pragma once
// Finds a program of this build at run time: the test's own folder and each folder above it,
// up to the build tree's root, are searched for `name`. CORVANE_TEST_BIN_DIR, when set, is
// searched first, for running a test binary copied out of its tree.

#include <filesystem>
#include <string_view>

namespace corvane::testing {

// Throws when no executable of that name is found.
[[nodiscard]] std::filesystem::path build_binary(std::string_view name);

}  // namespace corvane::testing

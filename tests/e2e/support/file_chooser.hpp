#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace corvane::e2e {

class X11Client;

// Picks `path` in the program's GTK file chooser titled `title`, as a user types a path into it:
// waits for the chooser, types into its location field and accepts, until the chooser has gone.
// `env` is the program's environment (its display).
[[nodiscard]] ::testing::AssertionResult pick_in_file_chooser(X11Client& x11, const std::string& title, const std::filesystem::path& path,
                                                              const std::vector<std::string>& env);

}  // namespace corvane::e2e

#pragma once
// What the running instance does when the program is launched again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"

namespace corvane::lib {

// A link of the program's own scheme: the argument begins with exactly "corvane://" (lower
// case, byte for byte); "corvane://" alone counts too.
[[nodiscard]] bool is_deep_link(std::string_view arg);

// The first deep link among `args` (the program path included: a link is a link wherever it
// stands), or none.
[[nodiscard]] std::optional<std::string> first_deep_link(const std::vector<std::string>& args);

// Brings "main" forward, then emits "deep-link-received" with the first deep link of the later
// launch, whole and unchanged. The working directory is not used.
void on_second_instance(shell::App& app, std::vector<std::string> args, std::string cwd);

}  // namespace corvane::lib

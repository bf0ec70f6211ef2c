#pragma once
// The program's command table and its dispatcher.

#include <span>

#include "lib/dispatcher.hpp"

namespace corvane::lib {

[[nodiscard]] std::span<const CommandSpec> command_table();

// The command handler installed on the application.
bool dispatch_command(shell::Invocation& invocation, shell::App& app);

// Bodies defined in this module.
[[nodiscard]] shell::Reply read_ipc_token(const shell::Invocation& invocation, shell::App& app);

}  // namespace corvane::lib

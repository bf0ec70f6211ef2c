#include "lib/commands.hpp"

#include <vector>

namespace corvane::lib {

std::span<const CommandSpec> command_table() {
    // Commands are added here as their bodies are built, each with its mode.
    static const std::vector<CommandSpec> table = {
        {"read_ipc_token", CommandMode::Inline, read_ipc_token, {}},
    };
    return table;
}

bool dispatch_command(shell::Invocation& invocation, shell::App& app) {
    return dispatch(command_table(), invocation, app);
}

}  // namespace corvane::lib

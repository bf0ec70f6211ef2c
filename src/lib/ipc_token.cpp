#include "lib/command_error.hpp"
#include "lib/commands.hpp"
#include "plugins/daemon_spawner/ipc_token.hpp"

namespace corvane::lib {

shell::Reply read_ipc_token(const shell::Invocation&, shell::App&) {
    auto token = plugins::daemon_spawner::read_ipc_token();
    if (!token) {
        return std::unexpected(serialize_command_error(
            {"Failed to read IPC token: " + token.error().message(), CommandErrorKind::Io}));
    }
    return Json(std::move(*token));
}

}  // namespace corvane::lib

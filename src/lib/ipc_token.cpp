#include "common/files.hpp"
#include "common/text.hpp"
#include "lib/command_error.hpp"
#include "lib/commands.hpp"
#include "plugins/daemon_spawner/data_dir.hpp"

namespace corvane::lib {

shell::Reply read_ipc_token(const shell::Invocation&, shell::App&) {
    auto text = files::read_utf8(plugins::daemon_spawner::ipc_token_path());
    if (!text) {
        return std::unexpected(serialize_command_error(
            {"Failed to read IPC token: " + text.error().message(), CommandErrorKind::Io}));
    }
    return Json(std::string(text::trim(*text)));
}

}  // namespace corvane::lib

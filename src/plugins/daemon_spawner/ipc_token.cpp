#include "plugins/daemon_spawner/ipc_token.hpp"

#include "common/files.hpp"
#include "common/text.hpp"
#include "plugins/daemon_spawner/data_dir.hpp"

namespace corvane::plugins::daemon_spawner {

Result<std::string> read_ipc_token() {
    auto text = files::read_small_utf8(ipc_token_path(), kMaxTokenBytes);
    if (!text) return std::unexpected(text.error());
    return std::string(text::trim(*text));
}

}  // namespace corvane::plugins::daemon_spawner

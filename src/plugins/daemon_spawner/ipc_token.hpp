#pragma once
// The token the daemon writes to "ipc-token" and every connection to it authenticates with.

#include <string>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

// Tokens are short; a bigger file is refused rather than read into memory.
inline constexpr std::size_t kMaxTokenBytes = 64 * 1024;

// The whole of "ipc-token", trimmed. Only a regular file is read, so a FIFO or device put there
// cannot hold up the caller. The error text is the system's ("No such file or directory (os
// error 2)"), "not a regular file", or the size or UTF-8 refusal.
[[nodiscard]] Result<std::string> read_ipc_token();

}  // namespace corvane::plugins::daemon_spawner

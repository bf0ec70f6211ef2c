#pragma once
// Where the setup hook starts the sidecar daemon.

#include "shell/app.hpp"

namespace corvane::lib {

// Starts the daemon; its failures are only logged, never returned.
void start_daemon_at_setup(shell::App& app);

}  // namespace corvane::lib

#pragma once
// The commands that reach the daemon manager: repair status and repair, and the one-shot
// messages to the daemon.

#include <boost/asio/awaitable.hpp>

#include "lib/command_args.hpp"
#include "shell/app.hpp"

namespace corvane::lib {

[[nodiscard]] shell::Reply get_daemon_repair_status(const shell::Invocation& inv, shell::App& app);
// Replies a plain error text, not a command error.
[[nodiscard]] boost::asio::awaitable<shell::Reply> repair_installation(shell::Invocation inv, shell::App& app);
[[nodiscard]] boost::asio::awaitable<shell::Reply> request_daemon_logout(shell::Invocation inv, shell::App& app);
[[nodiscard]] boost::asio::awaitable<shell::Reply> forward_deep_link_to_daemon(shell::Invocation inv, shell::App& app);

}  // namespace corvane::lib

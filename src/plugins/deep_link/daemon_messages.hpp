#pragma once
// One-shot messages to the daemon: connect, authenticate, send one message, close.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "common/error.hpp"
#include "common/json.hpp"

namespace corvane::plugins::deep_link {

struct OneShotSettings {
    std::uint16_t port = 8769;  // the fallback port is never tried
    std::function<Result<std::string>()> read_token;  // read_ipc_token when empty
    // Connecting, the upgrade and both frames together, from the start: a peer that accepts and
    // never upgrades, or stops reading, cannot keep the command from replying.
    std::chrono::milliseconds exchange_timeout{5000};
    // After our close frame, how long the daemon's close (or the end of the stream) is waited
    // for, so that the message is not lost to a reset of a connection closed too early. The
    // whole command therefore answers within exchange_timeout + close_wait.
    std::chrono::milliseconds close_wait{1000};
    // A frame from the daemon announcing more than this ends the closing wait at once.
    std::uint64_t max_frame_bytes = 1024 * 1024;
};

// The error's message is the whole text the page gets: "IPC token unavailable: {}",
// "Daemon unreachable: {}", "Failed to authenticate to daemon: {}", "Failed to send to daemon: {}".
// The settings have no default: gcc 12 destroys a default `{}` of a type that owns something
// twice when the call is awaited.
[[nodiscard]] boost::asio::awaitable<Result<void>> send_to_daemon(boost::asio::any_io_executor executor, Json message,
                                                                  OneShotSettings settings);

[[nodiscard]] Json logout_message();                              // {"type":"logout"}
[[nodiscard]] Json oauth_callback_message(const std::string& url);  // {"type":"auth:oauth-callback","url":U}

}  // namespace corvane::plugins::deep_link

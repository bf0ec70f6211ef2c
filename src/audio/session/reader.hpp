#pragma once
// The reader task of a session: the service's messages become audio events.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "audio/audio_event.hpp"
#include "audio/session/ws_connection.hpp"

namespace corvane::audio {

// Why the connection ended on the reader's side; written by the reader, read by the session.
class ServerNote {
public:
    void set(std::string text) {
        std::lock_guard lock(mu_);
        note_ = std::move(text);
    }
    [[nodiscard]] std::optional<std::string> get() const {
        std::lock_guard lock(mu_);
        return note_;
    }

private:
    mutable std::mutex mu_;
    std::optional<std::string> note_;
};

// Handles one text frame: a readable message is relayed, anything else becomes a warning.
void handle_server_text(const std::string& text, const AudioEventSink& emit);

boost::asio::awaitable<void> read_server_messages(std::shared_ptr<WsConnection> conn, AudioEventSink emit,
                                                  std::shared_ptr<ServerNote> note);

}  // namespace corvane::audio

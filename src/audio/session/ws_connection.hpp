#pragma once
// The capture's WebSocket connection to the speech-to-text stream, over ws (TCP) or wss (TLS
// verified against the system's trusted roots). One read and one write may be in flight at
// once; every operation must be started from the connection's executor (a strand).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "audio/session/request.hpp"
#include "common/error.hpp"

namespace corvane::audio {

struct WsReadItem {
    enum class Kind { Text, Binary, Close, End, Error };
    Kind kind = Kind::End;
    std::string data;                // the text of a text frame
    bool close_has_payload = false;  // for Close
    std::string close_reason;        // for Close
    std::string error;               // for Error
};

// One connection attempt that someone else may call off: a stop, a replacing start or the
// program's exit. Cancelling drops whatever the attempt is waiting on.
class ConnectAttempt {
public:
    void cancel() {
        std::function<void()> drop;
        {
            std::lock_guard lock(mu_);
            cancelled_ = true;
            drop = std::move(drop_);
        }
        if (drop) drop();
    }
    [[nodiscard]] bool cancelled() const {
        std::lock_guard lock(mu_);
        return cancelled_;
    }
    // What cancel() runs; run at once when the attempt is already cancelled.
    void on_cancel(std::function<void()> drop) {
        {
            std::lock_guard lock(mu_);
            if (!cancelled_) {
                drop_ = std::move(drop);
                return;
            }
        }
        drop();
    }

private:
    mutable std::mutex mu_;
    bool cancelled_ = false;
    std::function<void()> drop_;
};

struct ConnectOptions {
    // Connect, TLS and upgrade each get this long: a peer that takes the TCP connection and
    // never answers must not hold a start forever.
    std::chrono::milliseconds open_timeout{5000};
    // A send (frame, text, ping or close) that has not gone out by then drops the connection:
    // a peer that stopped reading must not stall the capture.
    std::chrono::milliseconds send_timeout{5000};
    std::shared_ptr<ConnectAttempt> attempt;  // none: the attempt cannot be called off
};

class WsConnection {
public:
    virtual ~WsConnection() = default;

    // Looks the host up, connects and runs the opening handshake, all on `executor` (the
    // connection's strand) whichever executor the caller awaits on; the response is discarded.
    // The error text is the client's ("Connection refused", a TLS or handshake failure, ...).
    // The options have no default: gcc 12 destroys a default `{}` of a type that owns something
    // twice when the call is awaited.
    [[nodiscard]] static boost::asio::awaitable<Result<std::shared_ptr<WsConnection>>> connect(
        AudioRequest request, boost::asio::any_io_executor executor, ConnectOptions options);

    virtual boost::asio::awaitable<boost::system::error_code> send_text(std::string text) = 0;
    virtual boost::asio::awaitable<boost::system::error_code> send_binary(std::span<const std::uint8_t> bytes) = 0;
    virtual boost::asio::awaitable<boost::system::error_code> ping() = 0;
    // A close frame without status code; completes once the closing handshake is over.
    virtual boost::asio::awaitable<boost::system::error_code> close() = 0;
    virtual boost::asio::awaitable<WsReadItem> read() = 0;
    // Drops the connection at once; pending operations complete with errors.
    virtual void abort() = 0;
    [[nodiscard]] virtual bool is_open() const = 0;
    [[nodiscard]] virtual boost::asio::any_io_executor executor() const = 0;

private:
    [[nodiscard]] static boost::asio::awaitable<Result<std::shared_ptr<WsConnection>>> open(
        AudioRequest request, boost::asio::any_io_executor executor, ConnectOptions options);
};

// Client error texts: the system's message for the error code.
[[nodiscard]] std::string ws_error_text(const boost::system::error_code& ec);

}  // namespace corvane::audio

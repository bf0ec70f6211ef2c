#pragma once
// A scriptable speech-to-text stand-in for tests: a Beast WebSocket server on 127.0.0.1 with a
// port chosen by the system. It records what each connection received and plays a per-connection
// script (reject the handshake, send messages, close with a reason, drop the connection, stop
// reading so the client's close is never answered, or stay silent after the TCP accept). With no
// script it is a sink: it takes every connection and keeps what arrives, answering nothing.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace corvane::testing {

struct ServerScript {
    bool reject_handshake = false;                          // answer 401 instead of upgrading
    std::vector<std::string> texts_after_hello;             // sent once the hello arrived
    std::optional<std::size_t> drop_after_binary;           // close the socket after this many audio frames
    std::optional<std::pair<std::uint16_t, std::string>> close_after_hello;  // a close frame with code and reason
    bool close_without_payload_after_hello = false;
    bool stop_reading_after_hello = false;                  // the client's close is never answered
    bool silent = false;  // take the TCP connection and never answer; `ended` once the client lets go
    // Read the upgrade request, then answer it only once this holds (asked every 10 ms): a
    // connection that the client is still opening, for as long as the test likes.
    std::function<bool()> answer_upgrade_when;
};

struct ReceivedMessage {
    enum class Kind { Text, Binary, Ping };
    Kind kind;
    std::string data;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

struct ServerConnection {
    std::string target;
    std::map<std::string, std::string> headers;
    std::vector<ReceivedMessage> messages;
    bool upgrade_requested = false;  // the upgrade request was read
    bool upgraded = false;           // the upgrade was answered and taken
    bool client_closed = false;      // a close frame arrived from the client
    bool ended = false;
};

class WsTestServer {
public:
    explicit WsTestServer(std::function<ServerScript(std::size_t index)> script = {});
    ~WsTestServer();
    WsTestServer(const WsTestServer&) = delete;
    WsTestServer& operator=(const WsTestServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path_and_query = "/stream") const;
    [[nodiscard]] std::vector<ServerConnection> connections() const;
    // The data of every message of `kind`, connection after connection, each in arrival order.
    [[nodiscard]] std::vector<std::string> received(ReceivedMessage::Kind kind) const;
    // Waits until `pred` holds for the recorded connections (bounded).
    bool wait_until(const std::function<bool(const std::vector<ServerConnection>&)>& pred,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // Runs `fn` on the server's own thread (benchmarks raise its scheduling there, so that what
    // it records as arrival times is not the machine's load).
    void run_on_server_thread(std::function<void()> fn);

    // A port on which nothing listens.
    [[nodiscard]] static std::uint16_t closed_port();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

}  // namespace corvane::testing

#pragma once
// A loopback TCP peer on a port the system picks, running a script on each connection it
// accepts: enough to play a daemon, an HTTP server, or something that stalls or drips.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace corvane::testing {

class RawPeer {
public:
    using Script = std::function<void(int fd)>;
    explicit RawPeer(Script script);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] int connections() const { return accepted_.load(); }

    // A port on which nothing listens.
    [[nodiscard]] static std::uint16_t closed_port();

    // Helpers for scripts.
    static std::string read_until(int fd, const std::string& end, std::size_t limit = 65536);
    static bool read_exact(int fd, std::string& out, std::size_t n);
    static void write_all(int fd, const std::string& bytes);
    // Reads the client's first frame (masked text), returns its payload.
    static std::string read_client_frame(int fd);
    static std::string server_text_frame(const std::string& payload);
    // Answers the opening handshake with 101 and reads the auth frame; returns its payload.
    static std::string accept_upgrade(int fd, const std::string& status_line = "HTTP/1.1 101 Switching Protocols");
    // A full server handshake (with Sec-WebSocket-Accept) that a standard client takes.
    static void accept_client(int fd);
    // The next client frame whole: opcode and unmasked payload; opcode -1 at the end of the stream.
    static std::pair<int, std::string> read_frame(int fd);

private:
    Script script_;
    int listen_fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

}  // namespace corvane::testing

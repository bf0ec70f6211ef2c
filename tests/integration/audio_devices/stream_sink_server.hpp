#pragma once
// A speech-to-text stand-in on 127.0.0.1 that accepts WebSocket connections and keeps what the
// program sends: text messages and binary audio frames. It never answers.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace corvane::testing {

class StreamSinkServer {
public:
    StreamSinkServer();
    ~StreamSinkServer();
    StreamSinkServer(const StreamSinkServer&) = delete;
    StreamSinkServer& operator=(const StreamSinkServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    [[nodiscard]] std::vector<std::string> texts() const;
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> frames() const;
    // When each frame had been read, in the order of frames().
    [[nodiscard]] std::vector<std::chrono::steady_clock::time_point> frame_times() const;
    [[nodiscard]] int connections() const;

private:
    void accept_one();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::uint16_t port_ = 0;
    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<std::string> texts_;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::vector<std::chrono::steady_clock::time_point> frame_times_;
    int connections_ = 0;
};

}  // namespace corvane::testing

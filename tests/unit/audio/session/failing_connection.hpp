#pragma once
// A connection for the session that fails its Nth operation (a send, a ping or a close), the way
// fail counters inject faults: a test runs the session for n = 1, 2, ... until a run goes
// through without reaching n, so every operation the session makes has failed once.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "audio/session/ws_connection.hpp"

namespace corvane::audio::testing {

struct Operation {
    std::string what;  // "text <payload>", "binary", "ping" or "close"
    bool failed = false;
};

class FailingConnection final : public WsConnection {
public:
    // Fails the `fail_at`-th operation (from 1); none when absent. With `fail_kind`, only
    // operations of that kind ("ping") count.
    FailingConnection(boost::asio::any_io_executor ex, std::optional<std::size_t> fail_at,
                      std::optional<std::string> fail_kind = std::nullopt);

    boost::asio::awaitable<boost::system::error_code> send_text(std::string text) override;
    boost::asio::awaitable<boost::system::error_code> send_binary(std::span<const std::uint8_t> bytes) override;
    boost::asio::awaitable<boost::system::error_code> ping() override;
    boost::asio::awaitable<boost::system::error_code> close() override;
    // Waits until the close went through (then the end) or the connection is aborted (an error).
    boost::asio::awaitable<WsReadItem> read() override;
    void abort() override;
    [[nodiscard]] bool is_open() const override { return !closed_ && !aborted_; }
    [[nodiscard]] boost::asio::any_io_executor executor() const override { return ex_; }

    // Each audio frame's send after the first `quick` ones then takes this long, as on a peer
    // that reads slowly; with `never`, it waits until the connection is aborted, as on a peer
    // that stopped reading.
    void set_binary_send_time(std::chrono::milliseconds time, std::size_t quick = 0) {
        send_time_ = time;
        quick_sends_ = quick;
    }
    static constexpr std::chrono::milliseconds never = std::chrono::milliseconds::max();

    [[nodiscard]] const std::vector<Operation>& operations() const { return ops_; }
    [[nodiscard]] bool aborted() const { return aborted_; }

private:
    boost::system::error_code count(std::string what);

    boost::asio::any_io_executor ex_;
    std::optional<std::size_t> fail_at_;
    std::optional<std::string> fail_kind_;
    std::size_t counted_ = 0;
    std::vector<Operation> ops_;
    bool closed_ = false;
    bool aborted_ = false;
    boost::asio::steady_timer wake_reader_;
    std::chrono::milliseconds send_time_{0};
    std::size_t quick_sends_ = 0;
    boost::asio::steady_timer send_wait_;
};

}  // namespace corvane::audio::testing

#include "failing_connection.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace corvane::audio::testing {
namespace net = boost::asio;

FailingConnection::FailingConnection(net::any_io_executor ex, std::optional<std::size_t> fail_at,
                                     std::optional<std::string> fail_kind)
    : ex_(ex), fail_at_(fail_at), fail_kind_(std::move(fail_kind)), wake_reader_(ex), send_wait_(ex) {
    wake_reader_.expires_at(net::steady_timer::time_point::max());
}

boost::system::error_code FailingConnection::count(std::string what) {
    const bool counts = !fail_kind_ || what.starts_with(*fail_kind_);
    if (counts) ++counted_;
    const bool fail = counts && fail_at_ && counted_ == *fail_at_;
    ops_.push_back(Operation{std::move(what), fail});
    return fail ? net::error::make_error_code(net::error::connection_reset) : boost::system::error_code{};
}

net::awaitable<boost::system::error_code> FailingConnection::send_text(std::string text) {
    co_return count("text " + text);
}

net::awaitable<boost::system::error_code> FailingConnection::send_binary(std::span<const std::uint8_t>) {
    auto ec = count("binary");
    if (ec || send_time_ == std::chrono::milliseconds{0}) co_return ec;
    if (quick_sends_ > 0) {
        --quick_sends_;
        co_return ec;
    }
    if (send_time_ == never) {
        send_wait_.expires_at(net::steady_timer::time_point::max());
    } else {
        send_wait_.expires_after(send_time_);
    }
    (void)co_await send_wait_.async_wait(net::as_tuple(net::use_awaitable));
    co_return aborted_ ? net::error::make_error_code(net::error::operation_aborted) : boost::system::error_code{};
}

net::awaitable<boost::system::error_code> FailingConnection::ping() { co_return count("ping"); }

net::awaitable<boost::system::error_code> FailingConnection::close() {
    auto ec = count("close");
    if (!ec) {
        closed_ = true;
        wake_reader_.cancel();
    }
    co_return ec;
}

net::awaitable<WsReadItem> FailingConnection::read() {
    while (!closed_ && !aborted_) (void)co_await wake_reader_.async_wait(net::as_tuple(net::use_awaitable));
    WsReadItem item;
    if (aborted_) {
        item.kind = WsReadItem::Kind::Error;
        item.error = "aborted";
    }
    co_return item;
}

void FailingConnection::abort() {
    aborted_ = true;
    wake_reader_.cancel();
    send_wait_.cancel();
}

}  // namespace corvane::audio::testing

#pragma once
// Bounded async channels whose sending ends report the end of the stream when the last copy
// goes, the way the capture's stop, control and chunk channels must behave.
//
// The end is a final message with the error `boost::asio::error::eof`, queued behind whatever
// is still buffered (closing the channel would throw the buffered messages away). Receivers
// treat any error as the end: eof when every sender went, channel_closed when the receiving
// side closed the channel itself.

#include <memory>
#include <tuple>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "common/demand.hpp"

namespace corvane {

template <class Signature>
using AsyncChannel = boost::asio::experimental::concurrent_channel<Signature>;

namespace detail {
template <class Signature>
struct EndOfStream;
template <class... Args>
struct EndOfStream<void(boost::system::error_code, Args...)> {
    // Never blocks: with the buffer full the final message waits in the channel as a pending send.
    static void send(AsyncChannel<void(boost::system::error_code, Args...)>& ch) {
        ch.async_send(boost::asio::error::eof, Args{}..., boost::asio::detached);
    }
};
}  // namespace detail

template <class Signature>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<AsyncChannel<Signature>> channel, std::shared_ptr<Demand> demand = nullptr)
        : core_(std::make_shared<Core>(std::move(channel), std::move(demand))) {}

    [[nodiscard]] AsyncChannel<Signature>* channel() const { return core_ ? core_->channel.get() : nullptr; }
    // What the receiver still wants, when it parks instead of keeping a receive going.
    [[nodiscard]] Demand* demand() const { return core_ ? core_->demand.get() : nullptr; }
    [[nodiscard]] explicit operator bool() const { return core_ != nullptr; }

private:
    struct Core {
        Core(std::shared_ptr<AsyncChannel<Signature>> c, std::shared_ptr<Demand> d)
            : channel(std::move(c)), demand(std::move(d)) {}
        ~Core() {
            detail::EndOfStream<Signature>::send(*channel);
            if (demand) demand->ring();
        }
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        std::shared_ptr<AsyncChannel<Signature>> channel;
        std::shared_ptr<Demand> demand;
    };
    std::shared_ptr<Core> core_;
};

// A channel of `capacity` on `executor`: its sending end and the channel itself (to receive).
// With a demand, the sending end counts what it sends against it (the receiver parks on it).
template <class Signature>
std::pair<Sender<Signature>, std::shared_ptr<AsyncChannel<Signature>>> make_channel(
    const boost::asio::any_io_executor& executor, std::size_t capacity, std::shared_ptr<Demand> demand = nullptr) {
    auto ch = std::make_shared<AsyncChannel<Signature>>(executor, capacity);
    return {Sender<Signature>(ch, std::move(demand)), ch};
}

}  // namespace corvane

#pragma once
// The receiving side of one of the capture's channels, seen by the session loop as a slot that
// is either empty, holds one received item, or knows that the channel ended.
//
// At most one receive is in flight; it fills the slot and wakes the loop. Nothing is ever
// cancelled, so no item is lost between sessions: an item received while no session runs
// waits in the slot for the next one. Closing the channel ends a receive in flight.

#include <memory>
#include <deque>
#include <optional>
#include <tuple>
#include <variant>

#include <boost/asio/bind_executor.hpp>

#include "common/waker.hpp"
#include "common/channel.hpp"

namespace corvane {

template <class Signature>
struct ChannelValue;
template <>
struct ChannelValue<void(boost::system::error_code)> {
    using type = std::monostate;
};
template <class T>
struct ChannelValue<void(boost::system::error_code, T)> {
    using type = T;
};

template <class Channel>
void close_receiving_end(Channel& channel) {
    channel.close();
    channel.cancel();
}

template <class Signature>
class ChannelSource {
public:
    using Value = typename ChannelValue<Signature>::type;

    ChannelSource(std::shared_ptr<AsyncChannel<Signature>> channel, boost::asio::any_io_executor strand,
                  std::shared_ptr<Waker> waker)
        : s_(std::make_shared<Shared>()) {
        s_->channel = std::move(channel);
        s_->strand = std::move(strand);
        s_->waker = std::move(waker);
    }

    // Starts a receive when nothing is held and the channel has not ended. Strand only.
    void arm() {
        auto s = s_;
        if (s->armed || s->ended || !s->items.empty()) return;
        s->armed = true;
        s->channel->async_receive(boost::asio::bind_executor(s->strand, [s](boost::system::error_code ec, auto&&... v) {
            s->armed = false;
            s->deliver(ec, std::forward<decltype(v)>(v)...);
            if (s->waker) s->waker->notify();
        }));
    }

    [[nodiscard]] bool has_value() const { return !s_->items.empty(); }
    // The channel ended and everything it delivered was taken.
    [[nodiscard]] bool ended() const { return s_->ended && s_->items.empty(); }
    [[nodiscard]] bool in_flight() const { return s_->armed; }
    // The oldest held item.
    Value take() {
        Value v = std::move(s_->items.front());
        s_->items.pop_front();
        return v;
    }
    // Ends the channel from the receiving side: a receive in flight completes with an error,
    // and so does a sender waiting for room (closing alone leaves it waiting).
    void close() { close_receiving_end(*s_->channel); }

private:
    struct Shared {
        std::shared_ptr<AsyncChannel<Signature>> channel;
        boost::asio::any_io_executor strand;
        std::shared_ptr<Waker> waker;
        std::deque<Value> items;
        bool armed = false;
        bool ended = false;

        template <class... V>
        void deliver(boost::system::error_code ec, V&&... v) {
            if (ec) {
                ended = true;
            } else if constexpr (sizeof...(V) == 0) {
                items.emplace_back();
            } else {
                items.emplace_back(std::forward<V>(v)...);
            }
        }
    };
    std::shared_ptr<Shared> s_;
};

}  // namespace corvane

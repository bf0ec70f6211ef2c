#pragma once
// The receiving side of one of the capture's channels, seen by the session loop as a slot that
// holds the items received so far (oldest first), or knows that the channel ended.
//
// At most one receive is in flight. When it completes it also takes whatever else the channel
// already holds, so a burst of items costs the runtime one wake-up, and it wakes the loop only
// once the held items are worth it (by default: any item; the channel's end always): below that
// it receives again without waking anyone. Nothing is ever cancelled, so no item is lost between
// sessions: items received while no session runs wait here for the next one. Closing the
// channel ends a receive in flight.

#include <deque>
#include <functional>
#include <memory>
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

    // Whether the held items are worth waking the loop for; called on the strand after every
    // receive. Without it any item is.
    using WakePolicy = std::function<bool(const std::deque<Value>&)>;
    void wake_when(WakePolicy enough) { s_->enough = std::move(enough); }

    // Starts a receive unless one is in flight, the channel ended, or what is held already
    // wakes the loop. Strand only.
    void arm() { Shared::start(s_); }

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

        WakePolicy enough;

        // More than a channel holds: a burst is taken whole, and a sender that keeps the channel
        // full cannot keep a completion going for ever.
        static constexpr std::size_t kMostPerReceive = 128;
        // Held items wake the loop at this count whatever the policy says, so that what is held
        // stays bounded and a sender still meets a full channel when the loop does not keep up.
        static constexpr std::size_t kMostHeld = 64;

        [[nodiscard]] bool worth_waking() const {
            return ended || items.size() >= kMostHeld || (!items.empty() && (!enough || enough(items)));
        }

        static void start(const std::shared_ptr<Shared>& s) {
            if (s->armed || s->ended || (!s->items.empty() && s->worth_waking())) return;
            s->armed = true;
            s->channel->async_receive(boost::asio::bind_executor(s->strand, [s](boost::system::error_code ec, auto&&... v) {
                s->armed = false;
                s->deliver(ec, std::forward<decltype(v)>(v)...);
                for (std::size_t n = 1; n < kMostPerReceive && !s->ended && s->items.size() < kMostHeld; ++n) {
                    const bool got = s->channel->try_receive(
                        [&s](boost::system::error_code e, auto&&... w) { s->deliver(e, std::forward<decltype(w)>(w)...); });
                    if (!got) break;
                }
                if (s->worth_waking()) {
                    if (s->waker) s->waker->notify();
                } else {
                    start(s);
                }
            }));
        }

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

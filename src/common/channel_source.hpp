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
//
// With a demand shared with the sending end (common/demand.hpp) no receive is kept going at all
// while the items are not worth it: the source parks on what they still lack, items below it
// wait in the channel, and the runtime's thread is not woken for them. The send that makes up
// the shortfall rings, and everything the channel holds is taken in that one wake-up.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

#include <boost/asio/bind_executor.hpp>

#include "common/channel.hpp"
#include "common/demand.hpp"
#include "common/waker.hpp"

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

    ChannelSource(std::shared_ptr<AsyncChannel<Signature>> channel, boost::asio::any_io_executor strand,
                  std::shared_ptr<Waker> waker, std::shared_ptr<Demand> demand)
        : ChannelSource(std::move(channel), std::move(strand), std::move(waker)) {
        s_->demand = std::move(demand);
        if (!s_->demand) return;
        s_->demand->set_bell([weak = std::weak_ptr<Shared>(s_), strand = s_->strand] {
            boost::asio::post(strand, [weak] {
                if (auto s = weak.lock()) Shared::rung(s);
            });
        });
    }

    // How much more the held items need before they are worth waking the loop for (at most 0:
    // they are), in the units the sending end counts against the demand; called on the strand
    // whenever items arrive. Without it any item is.
    using Shortfall = std::function<std::int64_t(const std::deque<Value>&)>;
    void wake_when(Shortfall shortfall) { s_->shortfall = std::move(shortfall); }

    // Starts a receive (or, with a demand, parks) unless one is in flight, the channel ended,
    // or what is held already wakes the loop. Strand only.
    void arm() { Shared::start(s_); }
    // Takes what the channel holds now, without waiting and without waking the loop. Strand
    // only.
    void gather() { s_->gather(); }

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

        Shortfall shortfall;
        std::shared_ptr<Demand> demand;

        // Held items wake the loop at this count whatever the policy says, so that what is held
        // stays bounded and a sender still meets a full channel when the loop does not keep up.
        static constexpr std::size_t kMostHeld = 64;

        [[nodiscard]] bool worth_waking() const {
            return ended || items.size() >= kMostHeld || (!items.empty() && (!shortfall || shortfall(items) <= 0));
        }

        // What the channel already holds, so that a burst costs one wake-up; it stops at the
        // held bound, so a sender that keeps the channel full cannot keep a completion going.
        void gather() {
            while (!ended && items.size() < kMostHeld) {
                const bool got = channel->try_receive(
                    [this](boost::system::error_code e, auto&&... w) { deliver(e, std::forward<decltype(w)>(w)...); });
                if (got) continue;
                // A closed channel that has given up everything it held takes nothing more,
                // and says so only to a receive that waits.
                if (!channel->is_open()) ended = true;
                break;
            }
        }

        // Takes what the channel holds and parks on what that still lacks; a send that queued
        // meanwhile saw no demand, so the channel is looked at again after parking.
        static void park(const std::shared_ptr<Shared>& s) {
            for (;;) {
                s->gather();
                if (s->worth_waking()) {
                    (void)s->demand->unpark();
                    if (s->waker) s->waker->notify();
                    return;
                }
                s->demand->park(s->shortfall ? s->shortfall(s->items) : 1);
                if (!s->channel->ready()) return;
                if (!s->demand->unpark()) return;  // a send rang: its bell takes it from here
            }
        }

        // A send met the demand (or had to wake us): the bell's post, on the strand.
        static void rung(const std::shared_ptr<Shared>& s) {
            if (s->demand->parked()) return;  // parked again since: a later send rings
            park(s);
        }

        static void start(const std::shared_ptr<Shared>& s) {
            if (s->armed || s->ended || (!s->items.empty() && s->worth_waking())) return;
            if (s->demand) {
                park(s);
                return;
            }
            s->armed = true;
            s->channel->async_receive(boost::asio::bind_executor(s->strand, [s](boost::system::error_code ec, auto&&... v) {
                s->armed = false;
                s->deliver(ec, std::forward<decltype(v)>(v)...);
                s->gather();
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

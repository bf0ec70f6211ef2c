#pragma once
// The receiving side of one of the capture's channels, seen by the session loop as a slot that
// is either empty, holds one received item, or knows that the channel ended.
//
// At most one receive is in flight; it fills the slot and wakes the loop. Nothing is ever
// cancelled, so no item is lost between sessions: an item received while no session runs
// waits in the slot for the next one. Closing the channel ends a receive in flight.

#include <memory>
#include <optional>
#include <tuple>
#include <variant>

#include <boost/asio/bind_executor.hpp>

#include "audio/waker.hpp"
#include "common/channel.hpp"

namespace corvane::audio {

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

    // Starts a receive when the slot is empty and the channel has not ended. Strand only.
    void arm() {
        auto s = s_;
        if (s->armed || s->ended || s->value) return;
        s->armed = true;
        if constexpr (std::is_same_v<Value, std::monostate>) {
            s->channel->async_receive(boost::asio::bind_executor(s->strand, [s](boost::system::error_code ec) {
                s->armed = false;
                if (ec) {
                    s->ended = true;
                } else {
                    s->value = std::monostate{};
                }
                if (s->waker) s->waker->notify();
            }));
        } else {
            s->channel->async_receive(
                boost::asio::bind_executor(s->strand, [s](boost::system::error_code ec, Value v) {
                    s->armed = false;
                    if (ec) {
                        s->ended = true;
                    } else {
                        s->value = std::move(v);
                    }
                    if (s->waker) s->waker->notify();
                }));
        }
    }

    [[nodiscard]] bool has_value() const { return s_->value.has_value(); }
    [[nodiscard]] bool ended() const { return s_->ended; }
    [[nodiscard]] bool in_flight() const { return s_->armed; }
    // The held item; the slot is empty afterwards.
    Value take() {
        Value v = std::move(*s_->value);
        s_->value.reset();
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
        std::optional<Value> value;
        bool armed = false;
        bool ended = false;
    };
    std::shared_ptr<Shared> s_;
};

}  // namespace corvane::audio

#pragma once
// How much more a channel's receiver wants before a send should wake its thread, shared by the
// two ends. The receiver parks with an amount; each send counts its own amount against it, and
// the send that meets it rings the receiver's bell, once. Below it a send only queues: the
// receiver's thread sleeps on. A send that must wake the receiver whatever the amount (a full
// channel, the end of the stream) rings too.
//
// A send while the receiver is not parked rings nothing, so the receiver looks at the channel
// after parking and unparks if anything is there: a send that queued before the receiver parked
// is then seen by the receiver, one that queued after sees the receiver parked. Any thread; no
// lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace corvane {

class Demand {
public:
    using Bell = std::function<void()>;

    // Receiver, before it first parks.
    void set_bell(Bell bell) { bell_ = std::move(bell); }

    // Receiver: ring once `amount` more has been sent (at the first send when `amount` <= 0).
    void park(std::int64_t amount) {
        remaining_.store(amount, std::memory_order_relaxed);
        parked_.store(true, std::memory_order_seq_cst);
    }
    // Receiver: stops waiting. True when it was still parked; false when a send rang meanwhile
    // (its bell then comes).
    bool unpark() { return parked_.exchange(false, std::memory_order_acq_rel); }
    [[nodiscard]] bool parked() const { return parked_.load(std::memory_order_acquire); }

    // Sender, after `amount` went into the channel.
    void sent(std::int64_t amount) {
        if (!parked_.load(std::memory_order_seq_cst)) return;
        if (remaining_.fetch_sub(amount, std::memory_order_relaxed) - amount > 0) return;
        ring();
    }
    // Sender: wakes a parked receiver whatever it asked for.
    void ring() {
        if (parked_.exchange(false, std::memory_order_acq_rel) && bell_) bell_();
    }

private:
    std::atomic<std::int64_t> remaining_{0};
    std::atomic<bool> parked_{false};
    Bell bell_;
};

}  // namespace corvane

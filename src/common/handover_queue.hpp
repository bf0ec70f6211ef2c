#pragma once
// A bounded hand-over between a device callback, which must never wait, and the capture thread:
// the callback offers items (dropped when the queue is full or the thread is gone), the thread
// receives with a time limit. The queue closes for the receiver once the last sender is gone and
// the items already queued have been taken. A wake-up (from the receiver's stop signal) ends a
// receive early.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace corvane {

template <class T>
struct HandoverState {
    explicit HandoverState(std::size_t cap) : capacity(cap) {}
    std::mutex mu;
    std::condition_variable cv;
    std::deque<T> items;
    std::size_t capacity;
    bool senders_gone = false;
    bool receiver_gone = false;
    bool woken = false;
};

template <class T>
class HandoverSender {
public:
    explicit HandoverSender(std::shared_ptr<HandoverState<T>> s) : core_(std::make_shared<Core>(std::move(s))) {}

    // Never waits. False when the item was dropped (queue full, or the receiver gone).
    bool try_send(T item) const {
        auto& s = *core_->state;
        {
            std::lock_guard lock(s.mu);
            if (s.receiver_gone || s.items.size() >= s.capacity) return false;
            s.items.push_back(std::move(item));
        }
        s.cv.notify_one();
        return true;
    }

private:
    struct Core {
        explicit Core(std::shared_ptr<HandoverState<T>> s) : state(std::move(s)) {}
        ~Core() {
            {
                std::lock_guard lock(state->mu);
                state->senders_gone = true;
            }
            state->cv.notify_all();
        }
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        std::shared_ptr<HandoverState<T>> state;
    };
    std::shared_ptr<Core> core_;
};

enum class HandoverStatus { Item, Timeout, Closed };

template <class T>
class HandoverReceiver {
public:
    explicit HandoverReceiver(std::shared_ptr<HandoverState<T>> s) : state_(std::move(s)) {}
    HandoverReceiver(HandoverReceiver&&) noexcept = default;
    HandoverReceiver& operator=(HandoverReceiver&&) noexcept = default;
    HandoverReceiver(const HandoverReceiver&) = delete;
    HandoverReceiver& operator=(const HandoverReceiver&) = delete;
    ~HandoverReceiver() {
        if (!state_) return;
        std::lock_guard lock(state_->mu);
        state_->receiver_gone = true;
        state_->items.clear();
    }

    // Ends the receive under way, or the next one, with Timeout unless an item is there.
    [[nodiscard]] std::function<void()> waker() const {
        return [s = state_] {
            {
                std::lock_guard lock(s->mu);
                s->woken = true;
            }
            s->cv.notify_all();
        };
    }

    template <class Rep, class Period>
    HandoverStatus receive_for(std::chrono::duration<Rep, Period> timeout, T& out) {
        std::unique_lock lock(state_->mu);
        state_->cv.wait_for(lock, timeout,
                            [this] { return !state_->items.empty() || state_->senders_gone || state_->woken; });
        state_->woken = false;
        if (!state_->items.empty()) {
            out = std::move(state_->items.front());
            state_->items.pop_front();
            return HandoverStatus::Item;
        }
        return state_->senders_gone ? HandoverStatus::Closed : HandoverStatus::Timeout;
    }

private:
    std::shared_ptr<HandoverState<T>> state_;
};

template <class T>
[[nodiscard]] std::pair<HandoverSender<T>, HandoverReceiver<T>> make_handover(std::size_t capacity) {
    auto s = std::make_shared<HandoverState<T>>(capacity);
    return {HandoverSender<T>(s), HandoverReceiver<T>(s)};
}

}  // namespace corvane

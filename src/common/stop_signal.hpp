#pragma once
// A one-slot stop channel between a controlling thread and a plain worker thread: a message or
// the sender's end (the last sender going away) tells the worker to stop.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace corvane {

class StopSignalState {
public:
    void send() {
        std::vector<std::function<void()>> wakers;
        {
            std::lock_guard lock(mu_);
            if (!signalled_) wakers.swap(wakers_);
            signalled_ = true;
        }
        cv_.notify_all();
        for (auto& wake : wakers) wake();
    }
    // Runs `wake` once at the stop (at once when stopped already), so that a worker blocked on
    // something else (its device, a queue) is woken by the stop too.
    void on_stop(std::function<void()> wake) {
        {
            std::lock_guard lock(mu_);
            if (!signalled_) {
                wakers_.push_back(std::move(wake));
                return;
            }
        }
        wake();
    }
    void close() { send(); }
    [[nodiscard]] bool stopped() const {
        std::lock_guard lock(mu_);
        return signalled_;
    }
    // True when stopped within `timeout`.
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, timeout, [this] { return signalled_; });
    }

private:
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    bool signalled_ = false;
    std::vector<std::function<void()>> wakers_;
};

class StopReceiver {
public:
    explicit StopReceiver(std::shared_ptr<StopSignalState> s) : state_(std::move(s)) {}
    [[nodiscard]] bool stopped() const { return state_->stopped(); }
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
        return state_->wait_for(timeout);
    }
    void on_stop(std::function<void()> wake) const { state_->on_stop(std::move(wake)); }

private:
    std::shared_ptr<StopSignalState> state_;
};

class StopSender {
public:
    explicit StopSender(std::shared_ptr<StopSignalState> s) : state_(std::move(s)) {}
    StopSender(StopSender&&) noexcept = default;
    StopSender& operator=(StopSender&& o) noexcept {
        if (this != &o) {
            release();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    StopSender(const StopSender&) = delete;
    StopSender& operator=(const StopSender&) = delete;
    ~StopSender() { release(); }

    void send() const {
        if (state_) state_->send();
    }

private:
    void release() {
        if (state_) state_->close();
        state_.reset();
    }
    std::shared_ptr<StopSignalState> state_;
};

[[nodiscard]] inline std::pair<StopSender, StopReceiver> make_stop_signal() {
    auto s = std::make_shared<StopSignalState>();
    return {StopSender(s), StopReceiver(s)};
}

}  // namespace corvane

#pragma once
// A one-slot stop channel between a controlling thread and a plain worker thread: a message or
// the sender's end (the last sender going away) tells the worker to stop.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace corvane {

class StopSignalState {
public:
    void send() {
        {
            std::lock_guard lock(mu_);
            signalled_ = true;
        }
        cv_.notify_all();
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
};

class StopReceiver {
public:
    explicit StopReceiver(std::shared_ptr<StopSignalState> s) : state_(std::move(s)) {}
    [[nodiscard]] bool stopped() const { return state_->stopped(); }
    template <class Rep, class Period>
    bool wait_for(std::chrono::duration<Rep, Period> timeout) const {
        return state_->wait_for(timeout);
    }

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

#pragma once
// The capture event both loopback backends hand out: set by the side that has a packet ready,
// waited on by the capture thread, reset by a successful wait.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/loopback.hpp"

namespace corvane::platform::loopback {

class AutoResetEvent final : public CaptureEvent {
public:
    void set() override {
        {
            std::lock_guard lock(mu_);
            signalled_ = true;
        }
        cv_.notify_one();
    }
    WaitResult wait(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mu_);
        if (!cv_.wait_for(lock, timeout, [this] { return signalled_; })) return WaitResult::Timeout;
        signalled_ = false;
        return WaitResult::Signalled;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace corvane::platform::loopback

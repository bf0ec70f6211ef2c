#pragma once
// Wakes the one coroutine that waits for "something changed" on a strand. A notification that
// arrives while nobody waits is kept until the next wait.

#include <chrono>
#include <functional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace corvane {

class Waker {
public:
    explicit Waker(const boost::asio::any_io_executor& ex) : timer_(ex) {}
    void notify() {
        notified_ = true;
        timer_.cancel();
        if (observer_) observer_();
    }
    // Runs on every notification, also while the coroutine is busy elsewhere (in a send): lets
    // it be interrupted. One at a time; an empty function removes it.
    void observe(std::function<void()> observer) { observer_ = std::move(observer); }
    [[nodiscard]] bool observed() const { return static_cast<bool>(observer_); }
    // Returns at the first of: a notification (also one already pending), the deadline.
    boost::asio::awaitable<void> wait_until(std::chrono::steady_clock::time_point deadline) {
        if (!notified_) {
            timer_.expires_at(deadline);
            (void)co_await timer_.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
        }
        notified_ = false;
    }

private:
    boost::asio::steady_timer timer_;
    bool notified_ = false;
    std::function<void()> observer_;
};

}  // namespace corvane

#include <gtest/gtest.h>

#include <thread>

#include "common/stop_signal.hpp"

namespace corvane {
namespace {

TEST(StopSignal, AMessageOrTheSendersEndStopsTheWorker) {
    {
        auto [tx, rx] = make_stop_signal();
        EXPECT_FALSE(rx.wait_for(std::chrono::milliseconds(1)));
        tx.send();
        EXPECT_TRUE(rx.stopped());
        tx.send();  // a second message is harmless
    }
    auto [tx, rx] = make_stop_signal();
    std::atomic<bool> released{false};
    std::thread worker([&released, r = rx] { released = r.wait_for(std::chrono::seconds(10)); });
    { auto dropped = std::move(tx); }  // the controlling side goes away without a message
    worker.join();
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(rx.stopped());
}

}  // namespace
}  // namespace corvane

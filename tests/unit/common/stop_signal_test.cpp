#include <gtest/gtest.h>

#include <thread>

#include "common/handover_queue.hpp"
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

// A worker blocked on its queue, not on the stop itself, still ends at once on the stop; a
// waker given after the stop runs at once, and a second stop runs none again.
TEST(StopSignal, TheStopWakesAWorkerBlockedOnItsQueue) {
    auto [tx, rx] = make_stop_signal();
    auto [items_tx, items_rx] = make_handover<int>(4);
    rx.on_stop(items_rx.waker());
    std::atomic<int> wakes{0};
    rx.on_stop([&wakes] { ++wakes; });
    HandoverStatus status = HandoverStatus::Item;
    const auto before = std::chrono::steady_clock::now();
    std::thread worker([&status, &items_rx] {
        int item = 0;
        status = items_rx.receive_for(std::chrono::seconds(60), item);
    });
    tx.send();
    worker.join();
    EXPECT_EQ(status, HandoverStatus::Timeout);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    tx.send();
    EXPECT_EQ(wakes.load(), 1);
    rx.on_stop([&wakes] { ++wakes; });
    EXPECT_EQ(wakes.load(), 2);
    // Items queued before a wake-up are still delivered first.
    EXPECT_TRUE(items_tx.try_send(7));
    items_rx.waker()();
    int item = 0;
    EXPECT_EQ(items_rx.receive_for(std::chrono::seconds(1), item), HandoverStatus::Item);
    EXPECT_EQ(item, 7);
}

}  // namespace
}  // namespace corvane

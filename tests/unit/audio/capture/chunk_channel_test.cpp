#include <gtest/gtest.h>

#include <future>
#include <limits>
#include <random>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "audio/capture/chunk_channel.hpp"
#include "common/channel_source.hpp"

namespace corvane::audio {
namespace {

// Receives until the channel reports its end; parameters, not captures, so the frame owns them.
boost::asio::awaitable<void> drain(std::shared_ptr<ChunkChannel> ch, std::vector<float>& firsts, bool& closed) {
    for (;;) {
        auto [ec, chunk] = co_await ch->async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
        if (ec) {
            closed = true;
            co_return;
        }
        firsts.push_back(chunk.front());
    }
}

// The capture threads end by dropping their sender; chunks already queued must still reach the
// session loop before it sees the channel closed.
TEST(ChunkChannel, QueuedChunksSurviveTheSendersEnd) {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread runtime([&io] { io.run(); });
    auto [tx, ch] = make_channel<ChunkSignature>(io.get_executor(), kChunkChannelCapacity);
    auto [stop_tx, stop] = make_stop_signal();
    std::thread producer([sender = std::move(tx), &stop]() mutable {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(blocking_send(sender, std::vector<float>(4, static_cast<float>(i)), stop));
        sender = ChunkSender();  // the thread's end
    });
    producer.join();

    std::vector<float> firsts;
    bool closed = false;
    boost::asio::co_spawn(io, drain(ch, firsts, closed), boost::asio::detached);
    work.reset();
    runtime.join();
    EXPECT_EQ(firsts, (std::vector<float>{0, 1, 2}));
    EXPECT_TRUE(closed);
}

TEST(ChunkChannel, BlockingSendWaitsForRoomAndFailsOnceClosed) {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    std::thread runtime([&io] { io.run(); });
    auto [tx, ch] = make_channel<ChunkSignature>(io.get_executor(), 1);
    auto [stop_tx, stop] = make_stop_signal();
    ASSERT_TRUE(blocking_send(tx, {1.0F}, stop));
    std::atomic<bool> second_done{false};
    std::thread producer([&, sender = tx] {
        EXPECT_TRUE(blocking_send(sender, {2.0F}, stop));  // waits until the first is taken
        second_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(second_done.load());
    std::promise<float> got;
    ch->async_receive([&](boost::system::error_code, std::vector<float> v) { got.set_value(v.at(0)); });
    EXPECT_EQ(got.get_future().get(), 1.0F);
    producer.join();
    EXPECT_TRUE(second_done.load());
    ch->close();  // the receiving side ends the stream
    EXPECT_FALSE(blocking_send(tx, {3.0F}, stop));
    work.reset();
    runtime.join();
}

// At the program's exit the runtime stops: a send waiting for room is never completed, and only
// the stop can free the capture thread for its join.
TEST(ChunkChannel, ASendWaitingOnAStoppedRuntimeGivesUpOnItsStop) {
    boost::asio::io_context io;  // never run
    auto [tx, ch] = make_channel<ChunkSignature>(io.get_executor(), 1);
    auto [stop_tx, stop] = make_stop_signal();
    ASSERT_TRUE(ch->try_send(boost::system::error_code{}, std::vector<float>{1.0F}));  // full
    std::promise<bool> result;
    std::thread producer([&, sender = tx] { result.set_value(blocking_send(sender, {2.0F}, stop)); });
    stop_tx.send();
    auto outcome = result.get_future();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(outcome.get());
    producer.join();
}

// The session loop's side of a chunk channel, on a strand of a running runtime, with a count of
// the times it woke the loop.
class Source {
public:
    template <class F>
    auto on_strand(F f) -> decltype(f()) {
        std::packaged_task<decltype(f())()> task(std::move(f));
        auto result = task.get_future();
        boost::asio::post(strand_, [&task] { task(); });
        return result.get();
    }

    Source() : strand_(boost::asio::make_strand(io_)), waker_(std::make_shared<Waker>(strand_)) {
        auto [tx, ch] = make_channel<ChunkSignature>(strand_, kChunkChannelCapacity);
        tx_ = std::move(tx);
        ch_ = ch;
        source_.emplace(ch, strand_, waker_);
        waker_->observe([this] { ++wakes_; });
        runtime_ = std::thread([this] { io_.run(); });
    }
    ~Source() {
        on_strand([this] { source_->close(); });
        work_.reset();
        runtime_.join();
        // Everything that holds on to the runtime goes before it.
        source_.reset();
        tx_ = ChunkSender();
        ch_.reset();
        waker_.reset();
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // Waits (bounded) until everything sent was received and a receive is in flight again, or
    // the loop was woken `wakes` times.
    bool settled() {
        return wait([this] { return !ch_->ready() && source_->in_flight(); });
    }
    bool woken(int wakes) {
        return wait([this, wakes] { return wakes_ == wakes; });
    }
    std::vector<float> take_all() {
        return on_strand([this] {
            std::vector<float> firsts;
            while (source_->has_value()) firsts.push_back(source_->take().front());
            return firsts;
        });
    }

    ChunkSender tx_;
    std::shared_ptr<ChunkChannel> ch_;
    std::optional<ChannelSource<ChunkSignature>> source_;
    int wakes_ = 0;  // strand only

private:
    bool wait(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!on_strand(done)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
    boost::asio::any_io_executor strand_;
    std::shared_ptr<Waker> waker_;
    std::thread runtime_;
};

std::int64_t held_samples(const std::deque<std::vector<float>>& held) {
    std::size_t n = 0;
    for (const auto& c : held) n += c.size();
    return static_cast<std::int64_t>(n);
}

// A burst of chunks costs the loop one wake-up, and only once they make a frame; every chunk
// arrives, in order, and the channel's end wakes the loop too.
TEST(ChannelSource, ChunksWakeTheLoopOnceTheyAreWorthItWithNothingLostOrReordered) {
    Source s;
    auto [stop_tx, stop] = make_stop_signal();
    s.on_strand([&s] {
        s.source_->wake_when([](const std::deque<std::vector<float>>& held) { return 1600 - held_samples(held); });
        return 0;
    });
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(320, static_cast<float>(i)), stop));
    s.on_strand([&s] {
        s.source_->arm();
        return 0;
    });
    ASSERT_TRUE(s.settled());
    EXPECT_EQ(s.on_strand([&s] { return s.wakes_; }), 0);  // 1280 samples: no frame yet

    ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(320, 4.0F), stop));
    ASSERT_TRUE(s.woken(1));
    EXPECT_EQ(s.take_all(), (std::vector<float>{0, 1, 2, 3, 4}));

    s.on_strand([&s] {
        s.source_->arm();
        return 0;
    });
    s.tx_ = ChunkSender();  // the capture thread's end
    ASSERT_TRUE(s.woken(2));
    EXPECT_TRUE(s.on_strand([&s] { return s.source_->ended(); }));
}

// However little the policy asks for, held chunks stop at the channel's capacity and wake the
// loop: what is held stays bounded and a sender that outruns the loop meets a full channel.
TEST(ChannelSource, HeldChunksWakeTheLoopAtTheChannelsCapacityWhateverThePolicy) {
    Source s;
    auto [stop_tx, stop] = make_stop_signal();
    s.on_strand([&s] {
        s.source_->wake_when([](const std::deque<std::vector<float>>&) { return std::numeric_limits<std::int64_t>::max(); });
        return 0;
    });
    for (std::size_t i = 0; i < kChunkChannelCapacity; ++i)
        ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(1, static_cast<float>(i)), stop));
    s.on_strand([&s] {
        s.source_->arm();
        return 0;
    });
    ASSERT_TRUE(s.woken(1));
    EXPECT_EQ(s.take_all().size(), kChunkChannelCapacity);
}

// A chunk channel whose receiver parks on a demand, on a runtime this test runs by hand: what
// `poll` returns is what the runtime's thread would have been woken for.
class ParkedSource {
public:
    ParkedSource() : strand_(boost::asio::make_strand(io_)), waker_(std::make_shared<Waker>(strand_)) {
        auto demand = std::make_shared<Demand>();
        auto [tx, ch] = make_channel<ChunkSignature>(strand_, kChunkChannelCapacity, demand);
        tx_ = std::move(tx);
        ch_ = ch;
        source_.emplace(ch, strand_, waker_, demand);
        source_->wake_when([](const std::deque<std::vector<float>>& held) { return 1600 - held_samples(held); });
        waker_->observe([this] { ++wakes_; });
    }
    std::size_t run() { return io_.poll(); }
    void arm() {
        boost::asio::post(strand_, [this] { source_->arm(); });
        (void)run();
    }
    std::vector<float> take_all() {
        std::vector<float> firsts;
        while (source_->has_value()) firsts.push_back(source_->take().front());
        return firsts;
    }

    boost::asio::io_context io_;
    // Keeps `poll` from stopping the runtime when it finds nothing to run.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{io_.get_executor()};
    boost::asio::any_io_executor strand_;
    std::shared_ptr<Waker> waker_;
    ChunkSender tx_;
    std::shared_ptr<ChunkChannel> ch_;
    std::optional<ChannelSource<ChunkSignature>> source_;
    int wakes_ = 0;
};

// Chunks short of a frame wake nothing at all, not even the runtime's thread; the chunk that
// completes the frame wakes it once, and the loop then has every chunk in order. The sending
// end going wakes it too.
TEST(ChannelSource, ChunksShortOfTheDemandWaitInTheChannelWithoutWakingTheRuntime) {
    ParkedSource s;
    auto [stop_tx, stop] = make_stop_signal();
    s.arm();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(320, static_cast<float>(i)), stop));
        EXPECT_EQ(s.run(), 0U) << "chunk " << i;
    }
    EXPECT_EQ(s.wakes_, 0);
    ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(320, 4.0F), stop));
    EXPECT_EQ(s.run(), 1U);
    EXPECT_EQ(s.wakes_, 1);
    EXPECT_EQ(s.take_all(), (std::vector<float>{0, 1, 2, 3, 4}));

    // Already queued when the loop parks again: taken then, no bell needed.
    ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(1600, 5.0F), stop));
    EXPECT_EQ(s.run(), 0U);
    s.arm();
    EXPECT_EQ(s.wakes_, 2);
    EXPECT_EQ(s.take_all(), (std::vector<float>{5}));

    s.arm();
    s.tx_ = ChunkSender();
    (void)s.run();  // the bell, and the end's own send completing
    EXPECT_EQ(s.wakes_, 3);
    EXPECT_TRUE(s.source_->ended());
}

// Closing the channel from the loop's side (the end of a capture) ends a parked source as it
// ends a receive in flight (what the channel held goes with it); it never spins on a channel
// that has nothing more to give.
TEST(ChannelSource, AClosedChannelEndsAParkedSource) {
    ParkedSource s;
    auto [stop_tx, stop] = make_stop_signal();
    s.arm();
    ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(320, 1.0F), stop));
    s.source_->close();
    s.arm();
    EXPECT_EQ(s.wakes_, 1);
    EXPECT_TRUE(s.source_->ended());
    EXPECT_FALSE(blocking_send(s.tx_, std::vector<float>(320, 2.0F), stop));
}

// A loop that asks for more than the channel holds still gets a full channel's worth: the
// sender meeting a full channel rings, and its send goes through once the loop has taken them.
TEST(ChannelSource, AFullChannelRingsWhateverTheDemand) {
    ParkedSource s;
    s.source_->wake_when([](const std::deque<std::vector<float>>&) { return std::numeric_limits<std::int64_t>::max(); });
    auto [stop_tx, stop] = make_stop_signal();
    s.arm();
    for (std::size_t i = 0; i < kChunkChannelCapacity; ++i)
        ASSERT_TRUE(blocking_send(s.tx_, std::vector<float>(1, static_cast<float>(i)), stop));
    EXPECT_EQ(s.run(), 0U);
    std::promise<bool> sent;
    std::thread producer([&] { sent.set_value(blocking_send(s.tx_, std::vector<float>(1, 99.0F), stop)); });
    auto outcome = sent.get_future();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (outcome.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        (void)s.run();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(outcome.get());
    producer.join();
    EXPECT_GE(s.wakes_, 1);
    const auto firsts = s.take_all();
    ASSERT_EQ(firsts.size(), kChunkChannelCapacity);
    EXPECT_EQ(firsts.front(), 0.0F);
}

// A capture thread sending chunks of every size while the loop takes frames on its own thread.
// Each send that completes a frame must wake the loop: the sender then waits for the loop to
// have it (a lost wake-up stalls here, before a full channel could hide it). Every chunk
// arrives, in order.
TEST(ChannelSource, ParkingLosesNoWakeUpAgainstARacingSender) {
    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    auto strand = boost::asio::make_strand(io);
    auto waker = std::make_shared<Waker>(strand);
    auto demand = std::make_shared<Demand>();
    auto [tx, ch] = make_channel<ChunkSignature>(strand, kChunkChannelCapacity, demand);
    ChannelSource<ChunkSignature> source(ch, strand, waker, demand);
    std::int64_t buffered = 0;  // strand only: taken but not yet cut into frames
    source.wake_when([&buffered](const std::deque<std::vector<float>>& held) { return 1600 - buffered - held_samples(held); });

    constexpr int kChunks = 20000;
    std::vector<float> received;
    std::atomic<std::size_t> received_count{0};
    std::promise<void> done;
    bool finished = false;
    // The loop: woken, it takes what is there, cuts frames, and parks again.
    std::function<void()> on_wake = [&] {
        while (source.has_value()) {
            auto chunk = source.take();
            received.push_back(chunk.front());
            buffered += static_cast<std::int64_t>(chunk.size());
        }
        received_count = received.size();
        while (buffered >= 1600) buffered -= 1600;
        if (source.ended() && !finished) {
            finished = true;
            done.set_value();
            return;
        }
        source.arm();
    };
    waker->observe([&] { boost::asio::post(strand, on_wake); });
    std::thread runtime([&io] { io.run(); });
    boost::asio::post(strand, [&] { source.arm(); });

    std::thread producer([sender = std::move(tx), &received_count]() mutable {
        auto [stop_tx, stop] = make_stop_signal();
        std::minstd_rand rng(7);
        std::size_t total = 0;
        for (int i = 0; i < kChunks; ++i) {
            const std::size_t size = 1 + rng() % 900;
            ASSERT_TRUE(blocking_send(sender, std::vector<float>(size, static_cast<float>(i)), stop));
            const bool completes_a_frame = (total + size) / 1600 > total / 1600;
            total += size;
            if (!completes_a_frame) continue;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (received_count.load() < static_cast<std::size_t>(i) + 1) {
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no wake-up for the frame completed by chunk " << i;
                std::this_thread::yield();
            }
        }
        sender = ChunkSender();
    });
    producer.join();
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready)
        << "the loop stalled with " << received.size() << " of " << kChunks << " chunks";
    work.reset();
    runtime.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kChunks));
    for (int i = 0; i < kChunks; ++i) ASSERT_EQ(received[static_cast<std::size_t>(i)], static_cast<float>(i));
}

}  // namespace
}  // namespace corvane::audio

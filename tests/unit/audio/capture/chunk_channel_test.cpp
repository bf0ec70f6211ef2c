#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "audio/capture/chunk_channel.hpp"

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

}  // namespace
}  // namespace corvane::audio

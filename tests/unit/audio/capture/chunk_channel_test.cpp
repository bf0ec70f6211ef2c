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
    std::thread producer([sender = std::move(tx)]() mutable {
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(blocking_send(sender, std::vector<float>(4, static_cast<float>(i))));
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
    ASSERT_TRUE(blocking_send(tx, {1.0F}));
    std::atomic<bool> second_done{false};
    std::thread producer([&, sender = tx] {
        EXPECT_TRUE(blocking_send(sender, {2.0F}));  // waits until the first is taken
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
    EXPECT_FALSE(blocking_send(tx, {3.0F}));
    work.reset();
    runtime.join();
}

}  // namespace
}  // namespace corvane::audio

// The session against a connection that fails one operation at a time: whichever send, ping or
// close fails, the session ends without hanging, says whether it failed, and after the failure
// does nothing but say goodbye and close.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "audio/session/frame_loop_state.hpp"
#include "audio/session/session.hpp"
#include "failing_connection.hpp"

namespace corvane::audio {
namespace {
namespace net = boost::asio;
using namespace std::chrono_literals;
using testing::FailingConnection;
using testing::Operation;

constexpr std::size_t kFrames = 3;
const std::string kBye = R"(text {"type":"bye"})";

// Ends the capture (drops the last stop sender) once it has cleaned `stop_after` frames; throws
// while cleaning frame `throw_at`.
struct StoppingProcessor final : FrameProcessor {
    Sender<StopSignal>* stop = nullptr;
    std::size_t stop_after = 0;  // 0: never
    std::size_t throw_at = 0;    // 0: never
    std::size_t* frames = nullptr;
    CleanedFrame process(std::span<const float> mic, MeetingLogSink*) override {
        if (++*frames == throw_at) throw std::runtime_error("processor broke");
        if (*frames == stop_after) *stop = Sender<StopSignal>();
        return CleanedFrame{std::vector<float>(mic.begin(), mic.end()), false};
    }
};

struct SessionRun {
    std::shared_ptr<FailingConnection> conn;
    bool done = false;
    Result<void> result{};
    std::size_t frames = 0;           // frames the processor cleaned
    bool observer_left = false;       // the session left its observer on the capture's waker
};

// How the kFrames frames come and when the stop comes.
struct Script {
    std::size_t frames_per_chunk = 1;
    std::size_t stop_after = kFrames;  // with `stop`
    std::size_t throw_at = 0;
};

// One session over kFrames quiet frames and one control message, ended by the stop after the
// last frame unless `stop` is false.
SessionRun run_session_with(std::shared_ptr<FailingConnection> conn, net::io_context& io, const net::any_io_executor& strand,
                     bool stop, std::chrono::milliseconds ping_period,
                     std::chrono::milliseconds stop_send_grace = SessionTiming{}.stop_send_grace, Script script = {}) {
    auto waker = std::make_shared<Waker>(strand);
    auto mic = make_channel<ChunkSignature>(strand, kChunkChannelCapacity);
    auto stop_pair = make_channel<StopSignal>(strand, 1);
    auto control = make_channel<ControlMessage>(strand, 1);
    for (std::size_t i = 0; i < kFrames / script.frames_per_chunk; ++i)
        (void)mic.second->try_send(boost::system::error_code{}, std::vector<float>(kFrameSamples * script.frames_per_chunk, 0.001F));
    (void)control.second->try_send(boost::system::error_code{}, Json{{"type", "keep"}});
    mic.first = {};
    control.first = {};

    FrameLoopState st(FrameSources{waker, ChannelSource<ChunkSignature>(mic.second, strand, waker), std::nullopt,
                                   ChannelSource<StopSignal>(stop_pair.second, strand, waker),
                                   ChannelSource<ControlMessage>(control.second, strand, waker)});
    SessionRun run;
    auto processor = std::make_unique<StoppingProcessor>();
    processor->stop = &stop_pair.first;
    processor->stop_after = stop ? script.stop_after : 0;
    processor->throw_at = script.throw_at;
    processor->frames = &run.frames;
    st.steps.processor = std::move(processor);
    st.steps.encode = [](std::span<const float>, std::span<const float>) { return std::vector<std::uint8_t>(kFrameBytes, 1); };

    CaptureConfig config;
    config.session_id = "faults";
    const AudioEventSink emit = [](const AudioEvent&) {};
    const SessionTiming timing{.ping_period = ping_period, .reader_wait = 200ms, .stop_send_grace = stop_send_grace};

    run.conn = conn;
    net::co_spawn(strand, run_session(conn, config, emit, st, timing), [&run](std::exception_ptr e, Result<void> r) {
        run.result = e ? fail("exception") : std::move(r);
        run.done = true;
    });
    for (auto give_up = std::chrono::steady_clock::now() + 60s; !run.done && std::chrono::steady_clock::now() < give_up;)
        io.run_one_for(100ms);
    run.observer_left = waker->observed();
    st.sources.mic.close();
    st.sources.stop.close();
    st.sources.control.close();
    io.run_for(100ms);
    return run;
}

std::vector<std::string> whats(std::vector<Operation>::const_iterator from, std::vector<Operation>::const_iterator to) {
    std::vector<std::string> out;
    for (; from != to; ++from) out.push_back(from->what);
    return out;
}

TEST(SessionFaults, EveryFailingOperationEndsTheSessionWithOnlyGoodbyeAndCloseAfterIt) {
    std::size_t clean_at = 0;
    for (std::size_t n = 1; n < 40 && clean_at == 0; ++n) {
        net::io_context io;
        const net::any_io_executor strand = net::make_strand(io);
        const SessionRun run = run_session_with(std::make_shared<FailingConnection>(strand, n), io, strand, true, 1h);
        ASSERT_TRUE(run.done) << "n=" << n;
        const auto& ops = run.conn->operations();
        const auto failed = std::find_if(ops.begin(), ops.end(), [](const Operation& o) { return o.failed; });
        if (failed == ops.end()) {
            EXPECT_TRUE(run.result.has_value()) << run.result.error().full();
            clean_at = n;
            // hello, the control message, the first frame's pre-roll and kFrames frames, goodbye, close
            EXPECT_EQ(ops.size(), 2 + 1 + kFrames + 2);
            EXPECT_EQ(ops.back().what, "close");
            break;
        }
        EXPECT_EQ(static_cast<std::size_t>(failed - ops.begin()) + 1, n);
        const auto after = whats(failed + 1, ops.end());
        if (failed == ops.begin()) {  // the hello
            EXPECT_FALSE(run.result.has_value());
            EXPECT_TRUE(after.empty());
        } else if (failed->what == kBye) {
            EXPECT_TRUE(run.result.has_value()) << "n=" << n;
            EXPECT_EQ(after, std::vector<std::string>{"close"});
        } else if (failed->what == "close") {
            EXPECT_TRUE(run.result.has_value()) << "n=" << n;
            EXPECT_TRUE(after.empty());
            EXPECT_TRUE(run.conn->aborted());  // the reader is not left waiting for an answer
        } else {
            EXPECT_FALSE(run.result.has_value()) << "n=" << n << " " << failed->what;
            EXPECT_EQ(after, (std::vector<std::string>{kBye, "close"})) << "n=" << n << " " << failed->what;
        }
    }
    EXPECT_GT(clean_at, 1U);
}

TEST(SessionFaults, AFailedPingEndsTheSession) {
    net::io_context io;
    const net::any_io_executor strand = net::make_strand(io);
    const SessionRun run = run_session_with(std::make_shared<FailingConnection>(strand, 1, "ping"), io, strand, false, 20ms);
    ASSERT_TRUE(run.done);
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error().message(), "ping send failed");
    const auto& ops = run.conn->operations();
    const auto failed = std::find_if(ops.begin(), ops.end(), [](const Operation& o) { return o.failed; });
    ASSERT_NE(failed, ops.end());
    EXPECT_EQ(failed->what, "ping");
    EXPECT_EQ(whats(failed + 1, ops.end()), (std::vector<std::string>{kBye, "close"}));
}

// The stop comes while the last frame is being sent (the processor ends the capture as it cleans
// that frame). A peer that reads slowly still gets the frame, the goodbye and the close; only a
// peer that stopped reading has its connection dropped, once the grace is over.
TEST(SessionFaults, AStopDuringASendDropsOnlyAPeerThatStoppedReading) {
    struct Case {
        const char* name;
        std::chrono::milliseconds send_time;
        std::chrono::milliseconds grace;
        bool dropped;
    };
    for (const Case c : {Case{"slow reader", 50ms, 30s, false}, Case{"stopped reader", FailingConnection::never, 100ms, true}}) {
        SCOPED_TRACE(c.name);
        net::io_context io;
        const net::any_io_executor strand = net::make_strand(io);
        auto conn = std::make_shared<FailingConnection>(strand, std::nullopt);
        // The first frame's pre-roll and all frames but the last go through at once.
        conn->set_binary_send_time(c.send_time, kFrames);
        const SessionRun run = run_session_with(conn, io, strand, true, 1h, c.grace);
        ASSERT_TRUE(run.done);
        EXPECT_TRUE(run.result.has_value()) << run.result.error().full();
        EXPECT_EQ(conn->aborted(), c.dropped);
        const auto& ops = conn->operations();
        const auto bye = std::find_if(ops.begin(), ops.end(), [](const Operation& o) { return o.what == kBye; });
        ASSERT_NE(bye, ops.end());
        if (!c.dropped) {
            EXPECT_EQ(std::count_if(ops.begin(), bye, [](const Operation& o) { return o.what == "binary"; }), 1 + kFrames);
            EXPECT_EQ(whats(bye, ops.end()), (std::vector<std::string>{kBye, "close"}));
        }
    }
}

// The stop comes while the first of three frames that arrived in one chunk is cleaned: the
// other two frames are in the buffer already and still get their steps and their sends.
TEST(SessionFaults, AStopRunsTheStepsOfTheFramesAlreadyBuffered) {
    net::io_context io;
    const net::any_io_executor strand = net::make_strand(io);
    auto conn = std::make_shared<FailingConnection>(strand, std::nullopt);
    // Sends that take a moment, as on a real connection: the loop learns of the stop meanwhile.
    conn->set_binary_send_time(20ms);
    const SessionRun run = run_session_with(conn, io, strand, true, 1h, 30s,
                                            Script{.frames_per_chunk = kFrames, .stop_after = 1});
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(run.result.has_value()) << run.result.error().full();
    EXPECT_EQ(run.frames, kFrames);
    const auto& ops = conn->operations();
    // The first frame's pre-roll, then every frame.
    EXPECT_EQ(std::count_if(ops.begin(), ops.end(), [](const Operation& o) { return o.what == "binary"; }), 1 + kFrames);
    EXPECT_EQ(whats(ops.end() - 2, ops.end()), (std::vector<std::string>{kBye, "close"}));
}

// A session left by an exception takes its observer with it: the waker outlives the session,
// and its next notification must not reach into the session's frame.
TEST(SessionFaults, ASessionLeftByAnExceptionLeavesNoObserverBehind) {
    net::io_context io;
    const net::any_io_executor strand = net::make_strand(io);
    const SessionRun run = run_session_with(std::make_shared<FailingConnection>(strand, std::nullopt), io, strand, false,
                                            1h, SessionTiming{}.stop_send_grace, Script{.throw_at = 2});
    ASSERT_TRUE(run.done);
    ASSERT_FALSE(run.result.has_value());
    EXPECT_EQ(run.result.error().message(), "exception");
    EXPECT_FALSE(run.observer_left);
}

}  // namespace
}  // namespace corvane::audio

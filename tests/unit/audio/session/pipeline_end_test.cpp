// The pipeline's end with scripted capture threads and a connection that fails on cue: a failed
// session is counted however the capture is ended, and an exit that takes the runtime away while
// a capture thread is still being joined leaves that join to the joiner alone.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "audio/audio_event.hpp"
#include "audio/session/pipeline.hpp"
#include "failing_connection.hpp"
#include "temp_dir.hpp"

namespace corvane::audio {
namespace {
namespace net = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::FailingConnection;

// Drops the capture's last stop sender while it cleans the first frame.
struct StopAtFirstFrame final : FrameProcessor {
    Sender<StopSignal>* stop = nullptr;
    CleanedFrame process(std::span<const float> mic, MeetingLogSink*) override {
        if (stop != nullptr) *stop = Sender<StopSignal>();
        stop = nullptr;
        return CleanedFrame{std::vector<float>(mic.begin(), mic.end()), false};
    }
};

// A capture thread that holds on after its stop until the test lets it go (or long after).
struct HeldThread {
    std::mutex mu;
    std::condition_variable cv;
    bool got_stop = false;
    bool released = false;
    std::atomic<bool> ended{false};

    void run(StopReceiver& stop) {
        while (!stop.wait_for(10ms)) {
        }
        std::unique_lock lock(mu);
        got_stop = true;
        cv.notify_all();
        cv.wait_for(lock, 30s, [&] { return released; });
        ended = true;
        cv.notify_all();
    }
    bool wait_stopped(std::chrono::seconds limit) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, limit, [&] { return got_stop; });
    }
    bool wait_ended(std::chrono::seconds limit) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, limit, [&] { return ended.load(); });
    }
    void release() {
        std::lock_guard lock(mu);
        released = true;
        cv.notify_all();
    }
};

struct Rig {
    std::unique_ptr<net::io_context> io = std::make_unique<net::io_context>();
    net::any_io_executor strand = net::make_strand(*io);
    corvane::testing::TempDir logs;
    CaptureServices services;
    std::vector<std::string> events;
    bool done = false;
    Result<void> result{};
    std::pair<Sender<StopSignal>, std::shared_ptr<AsyncChannel<StopSignal>>> stop = make_channel<StopSignal>(strand, 1);
    std::pair<Sender<ControlMessage>, std::shared_ptr<AsyncChannel<ControlMessage>>> control =
        make_channel<ControlMessage>(strand, 1);
    AudioEventSink emit = [this](const AudioEvent& e) { events.push_back(audio_event_json(e)); };

    Rig() {
        services.run_mic_capture = [](std::optional<std::string>, std::string, StopReceiver halt, ChunkSender chunks) {
            (void)blocking_send(chunks, std::vector<float>(kFrameSamples, 0.01F), halt);
            while (!halt.wait_for(10ms)) {
            }
        };
        services.run_loopback_capture = [](StopReceiver halt, std::string, ChunkSender) {
            while (!halt.wait_for(10ms)) {
            }
        };
        services.detect_output_route = [] { return OutputRoute::Isolated; };
        services.encode = [](std::span<const float>, std::span<const float>) { return std::vector<std::uint8_t>(kFrameBytes, 1); };
        services.log_dir = [this]() -> Result<fs::path> { return logs.path(); };
        services.timing.reconnect_base = 5ms;
    }

    void start(std::shared_ptr<WsConnection> conn) {
        CaptureConfig config;
        config.server_url = "ws://127.0.0.1:9/s";
        config.auth_token = "tok";
        config.session_id = "end-test";
        net::co_spawn(strand, run_pipeline(std::move(conn), config, emit, stop.second, control.second, services),
                      [this](std::exception_ptr e, Result<void> r) {
                          result = e ? fail("exception") : std::move(r);
                          done = true;
                      });
    }
    template <class Pred>
    bool run_until(Pred pred, std::chrono::seconds limit = 60s) {
        for (auto give_up = std::chrono::steady_clock::now() + limit; !pred() && std::chrono::steady_clock::now() < give_up;)
            io->run_one_for(50ms);
        return pred();
    }
    std::string meeting_log() const {
        for (const auto& e : fs::directory_iterator(logs.path())) {
            if (e.path().extension() != ".log") continue;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
        return "";
    }
};

// The first frame's send fails right after the stop was queued: the failure is still one of the
// capture's failures, written to the meeting log and followed by the reconnection notice; the
// stop then ends the capture in the reconnection wait, with success.
TEST(PipelineEnd, ASessionFailureWithAStopQueuedIsStillCounted) {
    Rig rig;
    rig.services.make_processor = [&rig]() -> Result<std::unique_ptr<FrameProcessor>> {
        auto p = std::make_unique<StopAtFirstFrame>();
        p->stop = &rig.stop.first;
        return std::unique_ptr<FrameProcessor>(std::move(p));
    };
    // The hello goes through; the first binary send (the first frame) fails.
    rig.start(std::make_shared<FailingConnection>(rig.strand, 2));
    ASSERT_TRUE(rig.run_until([&] { return rig.done; }));
    EXPECT_TRUE(rig.result.has_value()) << rig.result.error().full();
    EXPECT_THAT(rig.events, ::testing::Contains(R"({"kind":"warning","message":"Reconnecting to audio service (attempt 2/3)…"})"));
    const std::string log = rig.meeting_log();
    EXPECT_THAT(log, HasSubstr("] reconnect: attempt 1/3\n"));
    EXPECT_THAT(log, HasSubstr("] outcome: ok\n"));
}

// The exit gives a capture a bounded time and then takes the runtime down, capture and all. A
// capture thread still being joined then is joined by its joiner alone, after the runtime is gone.
TEST(PipelineEnd, ARuntimeGoneDuringAJoinLeavesTheThreadToItsJoiner) {
    Rig rig;
    auto held = std::make_shared<HeldThread>();
    // It lets go of its channel first: a channel's end touches the runtime, which is gone by the
    // time this thread ends.
    rig.services.run_loopback_capture = [held](StopReceiver stop, std::string, ChunkSender chunks) {
        chunks = ChunkSender();
        held->run(stop);
    };
    rig.services.make_processor = []() -> Result<std::unique_ptr<FrameProcessor>> {
        return std::unique_ptr<FrameProcessor>(std::make_unique<StopAtFirstFrame>());
    };
    rig.start(std::make_shared<FailingConnection>(rig.strand, std::nullopt));
    net::post(rig.strand, [&rig] { rig.stop.first = Sender<StopSignal>(); });
    ASSERT_TRUE(rig.run_until([&] { return held->wait_stopped(0s); }));
    ASSERT_FALSE(rig.done);

    // The runtime goes, and the capture's frame with it (the test's own handles on it first).
    rig.stop = {};
    rig.control = {};
    rig.strand = {};
    rig.io.reset();
    EXPECT_FALSE(held->ended) << "the runtime's end waited for the held thread";
    held->release();
    EXPECT_TRUE(held->wait_ended(60s));
}

}  // namespace
}  // namespace corvane::audio

// Captures against a loopback WebSocket server: the wire messages, reconnection, failures, the
// reader's texts and replacement of a running capture.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "capture_harness.hpp"
#include "common/log.hpp"
#include "log_capture.hpp"
#include "ws_test_server.hpp"

namespace corvane::testing {
namespace {

using ::testing::HasSubstr;
using Kind = ReceivedMessage::Kind;

std::size_t count_kind(const ServerConnection& c, Kind k) {
    return static_cast<std::size_t>(
        std::count_if(c.messages.begin(), c.messages.end(), [k](const ReceivedMessage& m) { return m.kind == k; }));
}

std::vector<std::string> texts(const ServerConnection& c) {
    std::vector<std::string> out;
    for (const auto& m : c.messages) {
        if (m.kind == Kind::Text) out.push_back(m.data);
    }
    return out;
}

std::string warning(const std::string& message) { return R"({"kind":"warning","message":")" + message + "\"}"; }

TEST(Streaming, HelloFramesControlPingsGoodbyeAndClose) {
    WsTestServer server;
    CaptureHarness h;
    h.mic.chunks = 10;  // one second of audio
    h.loopback.chunks = 10;
    h.services.timing.session.ping_period = std::chrono::milliseconds(50);
    auto cfg = h.config(server.url("/stream?provider=deepgram"));
    cfg.language = "multi";
    ASSERT_EQ(h.start(cfg), std::nullopt);
    ASSERT_TRUE(server.wait_until([](const auto& cs) {
        return !cs.empty() && count_kind(cs[0], Kind::Binary) >= 10 && count_kind(cs[0], Kind::Ping) >= 2;
    }));
    h.send_control(Json::parse(R"({"type":"speaker_labels","labels":{"mic:0":"Host"}})"));
    ASSERT_TRUE(server.wait_until([](const auto& cs) { return texts(cs[0]).size() >= 2; }));
    h.stop();
    ASSERT_TRUE(h.wait_stopped());
    ASSERT_TRUE(server.wait_until([](const auto& cs) { return cs[0].ended; }));

    const auto c = server.connections().at(0);
    EXPECT_EQ(c.target, "/stream?provider=deepgram&channels=2&multichannel=true&language=multi&diarize=true");
    EXPECT_EQ(c.headers.at("Authorization"), "Bearer tok");
    EXPECT_EQ(c.headers.at("X-Corvane-Session"), "abcd1234-0000-4000-8000-000000000000");
    const auto t = texts(c);
    ASSERT_EQ(t.size(), 3U);
    EXPECT_EQ(t[0],
              R"({"format":{"channel_map":["mic","loopback"],"channels":2,"encoding":"linear16","interleaved":true,)"
              R"("sample_rate":16000},"language":"multi","model":null,)"
              R"("session_id":"abcd1234-0000-4000-8000-000000000000","speaker_count":null,"type":"hello"})");
    EXPECT_EQ(t[1], R"({"labels":{"mic:0":"Host"},"type":"speaker_labels"})");
    EXPECT_EQ(t[2], R"({"type":"bye"})");
    EXPECT_TRUE(c.client_closed);
    // Ten frames of a loud tone: the onset frame goes out twice (pre-roll, then itself).
    EXPECT_EQ(count_kind(c, Kind::Binary), 11U);
    for (const auto& m : c.messages) {
        if (m.kind == Kind::Binary) {
            EXPECT_EQ(m.data.size(), 6400U);
        }
        if (m.kind == Kind::Ping) {
            EXPECT_EQ(m.data, "");
        }
    }
    const auto ev = h.events.all();
    ASSERT_GE(ev.size(), 12U);
    EXPECT_EQ(ev.front(), R"({"kind":"started"})");
    EXPECT_EQ(ev.back(), R"({"kind":"stopped","reason":null})");
    EXPECT_EQ(h.events.of_kind("levels").size(), 10U);
    EXPECT_EQ(h.state.generation->load(), 1U);
    EXPECT_FALSE(h.state.pipeline->handle.has_value());

    const auto log = h.meeting_log_text();
    EXPECT_THAT(log, HasSubstr("session_id=abcd1234-0000-4000-8000-000000000000\nstarted_at="));
    EXPECT_THAT(log, HasSubstr("] output_route=isolated aec=false\n"));
    EXPECT_THAT(log, HasSubstr("] totals: bytes_sent=64000 non_silent_bytes_sent=64000\n"));
    EXPECT_THAT(log, HasSubstr("] outcome: ok\n--- session end ---\nended_at="));
    EXPECT_THAT(log, Not(HasSubstr("tok\"")));
}

TEST(Streaming, ServiceMessagesBecomeEvents) {
    WsTestServer server([](std::size_t) {
        ServerScript s;
        s.texts_after_hello = {R"({"kind":"interim","text":"hi","channel":0,"confidence":0.9,"start_ms":10})",
                               R"({"kind":"hello"})", R"({"kind":"meeting_created","meeting_id":"m-1"})"};
        return s;
    });
    CaptureHarness h;
    ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
    EXPECT_TRUE(h.events.wait_contains(
        R"({"kind":"live","text":"hi","source":"microphone","speaker":"mic:0","confidence":0.9,"start_ms":10})"));
    EXPECT_TRUE(h.events.wait_contains(warning(R"(unknown server message: {\"kind\":\"hello\"})")));
    EXPECT_TRUE(h.events.wait_contains(R"({"kind":"meeting_created","meeting_id":"m-1"})"));
    h.stop();
    ASSERT_TRUE(h.wait_stopped());
}

TEST(Streaming, DroppedConnectionReconnectsOnceWithItsNotices) {
    WsTestServer server([](std::size_t i) {
        ServerScript s;
        if (i == 0) s.drop_after_binary = 3;
        return s;
    });
    CaptureHarness h;
    h.mic.chunks = 200;
    h.mic.pace = std::chrono::milliseconds(2);
    ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
    ASSERT_TRUE(h.events.wait_contains(warning("Reconnected to audio service.")));
    ASSERT_TRUE(server.wait_until([](const auto& cs) { return cs.size() == 2 && count_kind(cs[1], Kind::Binary) > 0; }));
    h.stop();
    ASSERT_TRUE(h.wait_stopped());
    const auto warnings = h.events.of_kind("warning");
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_EQ(warnings[0], warning("Reconnecting to audio service (attempt 2/3)…"));
    EXPECT_EQ(warnings[1], warning("Reconnected to audio service."));
    EXPECT_EQ(h.events.all().back(), R"({"kind":"stopped","reason":null})");
    EXPECT_EQ(texts(server.connections()[1]).front().substr(0, 10), R"({"format":)");
    const auto log = h.meeting_log_text();
    EXPECT_THAT(log, HasSubstr("] reconnect: attempt 1/3\n"));
    EXPECT_THAT(log, HasSubstr("] outcome: ok\n"));
}

TEST(Streaming, ThirdSessionFailureEndsTheCaptureWithAnError) {
    WsTestServer server([](std::size_t) {
        ServerScript s;
        s.drop_after_binary = 2;
        return s;
    });
    CaptureHarness h;
    h.mic.chunks = 1000;
    h.mic.pace = std::chrono::milliseconds(1);
    auto cfg = h.config(server.url());
    cfg.record_output_path = (h.log_dir.path() / "meeting-01-02-03-04.wav").string();
    ASSERT_EQ(h.start(cfg), std::nullopt);
    ASSERT_TRUE(h.wait_stopped());
    EXPECT_EQ(h.events.all().back(), R"({"kind":"stopped","reason":"max reconnect attempts exceeded"})");
    EXPECT_EQ(h.events.of_kind("warning"),
              (std::vector<std::string>{warning("Reconnecting to audio service (attempt 2/3)…"),
                                        warning("Reconnected to audio service."),
                                        warning("Reconnecting to audio service (attempt 3/3)…"),
                                        warning("Reconnected to audio service.")}));
    EXPECT_EQ(h.events.of_kind("recording_saved").size(), 1U);
    EXPECT_EQ(server.connections().size(), 3U);
    const auto log = h.meeting_log_text();
    EXPECT_THAT(log, HasSubstr("] reconnect: attempt 3/3\n"));
    EXPECT_THAT(log, HasSubstr("] reconnect: exhausted — giving up\n"));
    EXPECT_THAT(log, HasSubstr("] outcome: error\n"));
}

TEST(Streaming, FailedReconnectionsEndWithTheUnreachableError) {
    WsTestServer server([](std::size_t i) {
        ServerScript s;
        if (i == 0) s.drop_after_binary = 1;
        if (i > 0) s.reject_handshake = true;
        return s;
    });
    CaptureHarness h;
    h.mic.chunks = 1000;
    h.mic.pace = std::chrono::milliseconds(1);  // a dead socket shows at a later send
    ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
    ASSERT_TRUE(h.wait_stopped());
    const auto last = h.events.all().back();
    EXPECT_THAT(last, HasSubstr(R"({"kind":"stopped","reason":"audio service unreachable after 3 attempts: WebSocket handshake failed)"));
    EXPECT_EQ(h.events.of_kind("warning"),
              (std::vector<std::string>{warning("Reconnecting to audio service (attempt 2/3)…"),
                                        warning("Reconnecting to audio service (attempt 3/3)…")}));
    EXPECT_THAT(h.meeting_log_text(), HasSubstr("] outcome: error\n"));
}

TEST(Streaming, RefusedConnectionFailsTheStartWithoutTrace) {
    CaptureHarness h;
    auto error = h.start(h.config("ws://127.0.0.1:" + std::to_string(WsTestServer::closed_port()) + "/s"));
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, HasSubstr("audio service unavailable: "));
    EXPECT_THAT(*error, HasSubstr("refused"));
    EXPECT_TRUE(h.events.all().empty());
    EXPECT_EQ(h.state.generation->load(), 0U);
    EXPECT_FALSE(h.state.pipeline->handle.has_value());

    auto blank = h.config("ws://127.0.0.1:1/s");
    blank.auth_token = "  ";
    EXPECT_EQ(h.start(blank), "missing audio auth token");
}

TEST(Streaming, CloseFramesFromTheServiceAreReported) {
    struct Case {
        ServerScript script;
        std::string warning_text;
        std::string note;
    };
    ServerScript with_reason;
    with_reason.close_after_hello = std::make_pair(std::uint16_t{1000}, std::string("bye"));
    ServerScript bare;
    bare.close_without_payload_after_hello = true;
    const std::vector<Case> cases = {
        {with_reason, "server closed the WebSocket connection (bye)", "] server: server closed WS (bye)\n"},
        {bare, "server closed the WebSocket connection", "] server: server closed WS\n"},
    };
    for (const auto& c : cases) {
        WsTestServer server([&](std::size_t i) { return i == 0 ? c.script : ServerScript{}; });
        CaptureHarness h;
        h.mic.chunks = 100;
        h.mic.pace = std::chrono::milliseconds(2);
        ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
        ASSERT_TRUE(h.events.wait_contains(warning(c.warning_text)));
        // The loop notices at its next send and reconnects.
        ASSERT_TRUE(h.events.wait_contains(warning("Reconnected to audio service.")));
        h.stop();
        ASSERT_TRUE(h.wait_stopped());
        EXPECT_THAT(h.meeting_log_text(), HasSubstr(c.note));
    }
}

TEST(Streaming, AServiceThatNeverAnswersTheCloseIsAbandoned) {
    WsTestServer server([](std::size_t) {
        ServerScript s;
        s.stop_reading_after_hello = true;
        return s;
    });
    CaptureHarness h;
    h.services.timing.session.reader_wait = std::chrono::milliseconds(100);
    ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
    ASSERT_TRUE(server.wait_until([](const auto& cs) { return !cs.empty() && !cs[0].messages.empty(); }));
    h.stop();
    EXPECT_TRUE(h.wait_stopped());
    EXPECT_EQ(h.events.all().back(), R"({"kind":"stopped","reason":null})");
}

// A peer that takes the TCP connection and never answers (also to a TLS client): the start
// ends at its bound, or at once when a stop or a replacing start calls it off, and each time
// the connection is let go.
TEST(Streaming, AStartToASilentPeerEndsAtItsBoundOrWhenCalledOff) {
    enum class End { Bound, Stop, ReplacingStart };
    struct Case {
        const char* name;
        const char* scheme;
        End end;
    };
    const std::vector<Case> cases = {{"plain, bound", "ws", End::Bound},
                                     {"TLS to a plain peer, bound", "wss", End::Bound},
                                     {"stop", "ws", End::Stop},
                                     {"replacing start", "ws", End::ReplacingStart}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WsTestServer silent([](std::size_t) {
            ServerScript s;
            s.silent = true;
            return s;
        });
        WsTestServer answering;
        CaptureHarness h;
        h.services.timing.open_timeout = c.end == End::Bound ? std::chrono::milliseconds(300) : std::chrono::minutes(5);
        const std::string url = std::string(c.scheme) + "://127.0.0.1:" + std::to_string(silent.port()) + "/s";
        auto pending = std::async(std::launch::async, [&] { return h.start(h.config(url)); });
        ASSERT_TRUE(silent.wait_until([](const auto& cs) { return !cs.empty(); }));
        std::optional<std::string> replacement = "not started";
        if (c.end == End::Stop) h.stop();
        if (c.end == End::ReplacingStart) replacement = h.start(h.config(answering.url()));
        ASSERT_EQ(pending.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        const auto error = pending.get();
        ASSERT_TRUE(error.has_value());
        EXPECT_THAT(*error, HasSubstr("audio service unavailable: "));
        if (c.end == End::Bound) {
            EXPECT_THAT(*error, HasSubstr("timeout"));
        }
        EXPECT_TRUE(silent.wait_until([](const auto& cs) { return cs[0].ended; }));
        if (c.end == End::ReplacingStart) {
            EXPECT_EQ(replacement, std::nullopt);
            h.stop();
            ASSERT_TRUE(h.wait_stopped());
            EXPECT_EQ(h.events.of_kind("started").size(), 1U);
        } else {
            EXPECT_TRUE(h.events.all().empty());
        }
    }
}

// Hands the microphone frame back as it came: for tests about the connection, whose pace must
// not depend on what the signal chain costs on a loaded (or sanitized) build.
class PassThroughProcessor final : public audio::FrameProcessor {
public:
    audio::CleanedFrame process(std::span<const float> mic_frame, audio::MeetingLogSink*) override {
        return {std::vector<float>(mic_frame.begin(), mic_frame.end()), false};
    }
};

// A peer that upgrades and then stops reading: a send that cannot go out drops the connection
// at its bound and the reconnect rules take over; and a stop is never held by a stalled send.
// A send stalls only once the socket buffers between the two are full, which at 64 KB of audio a
// second takes its time: the waits are bounded by the test's own limit, not by a guess at that.
TEST(Streaming, APeerThatStopsReadingCannotHoldTheCapture) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped while stalled" : "send bound");
        WsTestServer server([](std::size_t) {
            ServerScript s;
            s.stop_reading_after_hello = true;
            return s;
        });
        CaptureHarness h;
        h.mic.chunks = 1000000;
        h.services.make_processor = []() -> Result<std::unique_ptr<audio::FrameProcessor>> {
            return std::unique_ptr<audio::FrameProcessor>(std::make_unique<PassThroughProcessor>());
        };
        h.services.timing.send_timeout = stop ? std::chrono::minutes(5) : std::chrono::milliseconds(300);
        h.services.timing.session.reader_wait = stop ? std::chrono::seconds(2) : std::chrono::milliseconds(300);
        ASSERT_EQ(h.start(h.config(server.url())), std::nullopt);
        if (!stop) {
            ASSERT_TRUE(h.wait_stopped(1, std::chrono::seconds(250)));
            EXPECT_EQ(h.events.all().back(), R"({"kind":"stopped","reason":"max reconnect attempts exceeded"})");
            EXPECT_EQ(server.connections().size(), 3U);
            EXPECT_THAT(h.meeting_log_text(), HasSubstr("] ws: send error — "));
            continue;
        }
        // Wait until the microphone no longer gets its chunks through: the loop is stuck in a send.
        std::size_t last = 0;
        for (int unchanged = 0; unchanged < 5;) {
            // Sampled every 200 ms; the capture must not end meanwhile.
            const bool ended = h.events.wait_for(
                [](const auto& ev) {
                    return std::any_of(ev.begin(), ev.end(), [](const std::string& e) { return e.starts_with(R"({"kind":"stopped")"); });
                },
                std::chrono::milliseconds(200));
            ASSERT_FALSE(ended) << "the capture ended while a send was stalled";
            const std::size_t now = h.mic.sent->load();
            unchanged = now == last ? unchanged + 1 : 0;
            last = now;
        }
        h.stop();
        ASSERT_TRUE(h.wait_stopped(1, std::chrono::seconds(60)));
        EXPECT_EQ(h.events.all().back(), R"({"kind":"stopped","reason":null})");
        EXPECT_TRUE(h.events.of_kind("warning").empty());
    }
}

TEST(Streaming, ReplacingACaptureKeepsTheNewHandle) {
    WsTestServer server;
    CaptureHarness h;
    LogCapture logs{log::Level::Info};
    ASSERT_EQ(h.start(h.config(server.url("/a"))), std::nullopt);
    ASSERT_EQ(h.start(h.config(server.url("/b"))), std::nullopt);
    ASSERT_TRUE(h.wait_stopped(1));
    EXPECT_EQ(h.state.generation->load(), 2U);
    ASSERT_TRUE(h.state.pipeline->handle.has_value());
    EXPECT_EQ(h.state.pipeline->handle->generation, 2U);
    EXPECT_EQ(h.events.of_kind("started").size(), 2U);

    h.send_control(Json::parse(R"({"type":"x"})"));
    ASSERT_TRUE(server.wait_until([](const auto& cs) {
        return cs.size() == 2 && texts(cs[1]).size() >= 2 && texts(cs[1])[1] == R"({"type":"x"})";
    }));
    const auto first = server.connections()[0];
    EXPECT_EQ(texts(first).back(), R"({"type":"bye"})");
    h.stop();
    ASSERT_TRUE(h.wait_stopped(2));
    EXPECT_FALSE(h.state.pipeline->handle.has_value());
    const auto warns = logs.messages(log::Level::Warn, "corvane_hud_lib::audio");
    EXPECT_THAT(warns, ::testing::Contains("audio_start called while a capture was running — replacing"));

    h.send_control(Json::parse(R"({"type":"late"})"));
    EXPECT_THAT(logs.messages(log::Level::Warn, "corvane_hud_lib::audio"), ::testing::Contains("Audio pipeline not active"));
}

TEST(Streaming, RecordingOutsideTheLogDirectoryIsRefused) {
    WsTestServer server;
    CaptureHarness h;
    TempDir elsewhere;
    LogCapture logs{log::Level::Info};
    const std::vector<std::string> refused = {(elsewhere.path() / "x.wav").string(),
                                              (h.log_dir.path() / ".." / "escape.wav").string()};
    // Set once: the first capture's thread may still be reading it while the second starts.
    h.mic.chunks = 5;
    for (const auto& path : refused) {
        auto cfg = h.config(server.url());
        cfg.record_output_path = path;
        ASSERT_EQ(h.start(cfg), std::nullopt);
        h.stop();
    }
    ASSERT_TRUE(h.wait_stopped(2));
    EXPECT_FALSE(std::filesystem::exists(refused[0]));
    EXPECT_FALSE(std::filesystem::exists(h.log_dir.path().parent_path() / "escape.wav"));
    EXPECT_TRUE(h.events.of_kind("recording_saved").empty());
    EXPECT_EQ(logs.messages(log::Level::Warn, "corvane_hud_lib::audio::meeting_log").size(), 2U);
}

}  // namespace
}  // namespace corvane::testing

// The frame rules as a whole, without a connection: what one frame's plan writes, records and
// sends, in order.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/dsp/wire_format.hpp"
#include "audio/session/frame_plan.hpp"

namespace corvane::audio {
namespace {
using namespace std::chrono_literals;

const Instant t0 = Instant{} + 1h;

// Passes the microphone through with the speech flag it is told.
struct ScriptedProcessor final : FrameProcessor {
    bool vad = false;
    CleanedFrame process(std::span<const float> mic, MeetingLogSink*) override {
        return CleanedFrame{std::vector<float>(mic.begin(), mic.end()), vad};
    }
};

std::uint8_t tag(float amplitude) { return static_cast<std::uint8_t>(std::lround(amplitude * 1000.0F)); }

// Two bytes per payload, the first sample of each side scaled by 1000, so a plan reads as text.
const StereoEncoder kTagEncoder = [](std::span<const float> left, std::span<const float> right) {
    return std::vector<std::uint8_t>{tag(left.front()), tag(right.front())};
};

std::string sides(const std::vector<std::uint8_t>& p) { return fmt::format("m={} l={}", p.at(0), p.at(1)); }

std::vector<std::string> describe(const FramePlan& plan) {
    std::vector<std::string> out;
    for (const auto& action : plan.actions) {
        if (const auto* line = std::get_if<frame_action::Line>(&action)) {
            out.push_back(line->text);
        } else if (const auto* record = std::get_if<frame_action::Record>(&action)) {
            out.push_back("record " + sides(record->pcm));
        } else {
            const auto& send = std::get<frame_action::Send>(action);
            const bool silent = send.payload.size() == kFrameBytes &&
                                std::all_of(send.payload.begin(), send.payload.end(), [](auto b) { return b == 0; });
            out.push_back(send.pre_roll ? "pre-roll " + sides(send.payload)
                                        : (silent ? "send silence" : "send " + sides(send.payload)));
        }
    }
    return out;
}

struct Frame {
    float mic = 0.001F;          // -60 dBFS
    float loop = 0.001F;         // below zero: the loopback had no frame
    bool vad = false;
    std::chrono::milliseconds at{0};
    std::optional<OutputRoute> route{};
};

struct Rules {
    CaptureFrameState capture;
    SessionFrameState session;
    ScriptedProcessor processor;
    bool recording = false;

    Rules() {
        capture.stats.start_window(t0);
        session.silence.last = t0 - 10s;  // as a session starts
    }
    FramePlan plan(const Frame& f) {
        FrameInput in;
        in.mic.assign(kFrameSamples, f.mic);
        if (f.loop >= 0) in.loopback = std::vector<float>(kFrameSamples, f.loop);
        in.now = t0 + f.at;
        in.route = f.route;
        in.recording = recording;
        processor.vad = f.vad;
        return plan_frame(capture, session, std::move(in), processor, kTagEncoder);
    }
};

// Past the capture's first chunk, in speech.
void speaking(Rules& r) {
    r.capture.first_chunk_logged = true;
    r.capture.gating.was_active = true;
}

struct Case {
    const char* name;
    std::function<void(Rules&)> setup;
    std::vector<Frame> before;
    Frame frame;
    std::vector<std::string> actions;
};

TEST(FramePlan, EachRuleShowsInTheOrderedActions) {
    const Frame bleed{.mic = 0.01F, .loop = 0.1F};  // -40 dB under -20 dB of system audio
    const std::vector<Frame> quiet_tagged = {{.loop = 0.001F}, {.loop = 0.002F}, {.loop = 0.003F}, {.loop = 0.004F},
                                             {.loop = 0.005F}};
    const std::vector<Case> cases = {
        {"the capture's first frame is an onset whose pre-roll is itself, then the silent payload", [](Rules&) {},
         {}, {},
         {"speech: start mic=-60.0dB loop=-60.0dB vad=false", "pre-roll m=1 l=1", "pre-roll: flushed 1 frames",
          "send silence", "first-chunk: sent mic=-60.0dB loop=-60.0dB"}},
        {"an onset after quiet frames flushes the last three frames before its own payload",
         [](Rules& r) {
             r.capture.first_chunk_logged = true;
             r.capture.gating.silent_frames = 5;
         },
         quiet_tagged, {.mic = 0.1F, .loop = 0.006F},
         {"speech: start mic=-20.0dB loop=-44.4dB vad=false", "pre-roll m=1 l=4", "pre-roll m=1 l=5",
          "pre-roll m=100 l=6", "pre-roll: flushed 3 frames", "send m=100 l=6"}},
        {"on loudspeakers a bleed-muted microphone is sent as zeros and recorded lowered",
         [](Rules& r) {
             speaking(r);
             r.capture.route = OutputRoute::Speakers;
             r.recording = true;
         },
         {}, bleed,
         {"gate: activated mic=-40.0dB loop=-20.0dB",
          "mic: hard-muted mic=-40.0dB loop=-20.0dB gate=true vad=false below_vad_floor=false hold=true",
          "record m=1 l=100", "send m=0 l=100"}},
        {"on headphones the muted microphone still goes out as it is",
         [](Rules& r) {
             speaking(r);
             r.recording = true;
         },
         {}, bleed,
         {"gate: activated mic=-40.0dB loop=-20.0dB",
          "mic: hard-muted mic=-40.0dB loop=-20.0dB gate=true vad=false below_vad_floor=false hold=true",
          "record m=1 l=100", "send m=10 l=100"}},
        {"a starved loopback is heard as silence", speaking, {}, {.mic = 0.1F, .loop = -1}, {"send m=100 l=0"}},
        {"a changed route is the frame's first line", speaking, {}, {.mic = 0.1F, .route = OutputRoute::Speakers},
         {"output_route=speakers aec=true", "send m=100 l=1"}},
        {"an unchanged route writes nothing", speaking, {}, {.mic = 0.1F, .route = OutputRoute::Isolated}, {"send m=100 l=1"}},
        {"five seconds close the statistics window with its line",
         [](Rules& r) {
             speaking(r);
             r.capture.stats.frames = 49;
             r.capture.stats.total_bytes = 7;
         },
         {}, {.mic = 0.1F, .at = 5s},
         {"frame: mic=-20.0dB loop=-60.0dB speech=true gate=false vad=false frames=50 fps=10 bytes=0 "
          "non_silent_bytes=0 sent_frames=0 non_silent_frames=0 total_bytes=7 total_non_silent_bytes=0 "
          "loop_starved_frames=0",
          "send m=100 l=1"}},
        {"the speech flag alone keeps a quiet frame real", speaking, {}, {.vad = true}, {"send m=1 l=1"}},
    };
    for (const auto& c : cases) {
        Rules r;
        c.setup(r);
        for (const auto& f : c.before) (void)r.plan(f);
        EXPECT_EQ(describe(r.plan(c.frame)), c.actions) << c.name;
    }
}

TEST(FramePlan, FirstChunkIsMarkedOnlyForTheLoopToConfirm) {
    Rules r;
    const auto first = r.plan({});
    EXPECT_TRUE(first.first_chunk);
    EXPECT_FALSE(r.capture.first_chunk_logged);  // the send may still fail
    EXPECT_TRUE(r.plan({}).first_chunk);         // so the next frame asks again
    r.capture.first_chunk_logged = true;
    EXPECT_FALSE(r.plan({}).first_chunk);
}

TEST(FramePlan, StatisticsCountWhatIsSentAndRestartWithTheirWindow) {
    Rules r;
    speaking(r);
    (void)r.plan({.mic = 0.1F, .loop = -1});  // real, starved
    const auto& st = r.capture.stats;
    EXPECT_EQ(st.frames, 1U);
    EXPECT_EQ(st.loop_starved_frames, 1U);
    EXPECT_EQ(st.sent_frames, 1U);
    EXPECT_EQ(st.non_silent_frames, 1U);
    EXPECT_EQ(st.bytes, 2U);
    for (int i = 0; i < 12; ++i) (void)r.plan({});  // speech ends; after the countdown the silent payload
    EXPECT_EQ(st.sent_frames, 13U);
    EXPECT_LT(st.non_silent_frames, st.sent_frames);
    EXPECT_EQ(st.total_bytes - st.total_non_silent_bytes, (st.sent_frames - st.non_silent_frames) * kFrameBytes);
    r.capture.stats.start_window(t0 + 1s);
    EXPECT_EQ(st.frames + st.bytes + st.sent_frames + st.non_silent_frames + st.loop_starved_frames, 0U);
    EXPECT_EQ(st.window_start, t0 + 1s);
    EXPECT_GT(st.total_bytes, 0U);  // the capture's totals go on
}

TEST(FramePlan, TheRouteIsProbedAtTheFiftiethFrameOfAWindow) {
    FrameStatistics st;
    std::vector<std::uint64_t> due;
    for (std::uint64_t n = 0; n < 120; ++n) {
        if (route_check_due(st)) due.push_back(n + 1);
        st.frames = n + 1;
    }
    EXPECT_EQ(due, (std::vector<std::uint64_t>{50, 100}));
}

}  // namespace
}  // namespace corvane::audio

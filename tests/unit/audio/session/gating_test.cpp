// The frame gating rules on a fake clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/capture/capture_thread.hpp"
#include "audio/session/capture_services.hpp"
#include "audio/session/frame_loop_state.hpp"
#include "audio/session/send_clock.hpp"
#include "audio/session/gating.hpp"
#include "audio/session/session.hpp"
#include "common/log.hpp"
#include "log_capture.hpp"

namespace corvane::audio {
namespace {
using namespace std::chrono_literals;
using ::testing::ElementsAre;

struct Lines final : MeetingLogSink {
    void meeting_log_line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

const Instant t0 = Instant{} + 1h;

TEST(BleedGate, ActivationReleaseAndLock) {
    BleedGate g;
    EXPECT_TRUE(bleed_gate_step(g, {-40, -20}, t0));   // difference 20: activation
    EXPECT_TRUE(bleed_gate_step(g, {-40, -36}, t0));   // condition, difference 4: counts towards release
    for (int i = 2; i < 15; ++i) EXPECT_TRUE(bleed_gate_step(g, {-40, -36}, t0)) << i;
    EXPECT_FALSE(bleed_gate_step(g, {-40, -36}, t0));  // 15th frame without activation
    EXPECT_FALSE(bleed_gate_step(g, {-20, 0}, t0));    // a loud microphone is never an activation

    // Six switch-ons within 3 s lock the gate for 10 s; a loud microphone ends the lock at once.
    BleedGate l;
    Instant t = t0;
    for (int on = 0; on < 6; ++on) {
        EXPECT_TRUE(bleed_gate_step(l, {-40, -20}, t));
        for (int i = 0; i < 15; ++i) (void)bleed_gate_step(l, {-60, -100}, t);
        t += 100ms;
    }
    ASSERT_TRUE(l.locked_until.has_value());
    EXPECT_TRUE(bleed_gate_step(l, {-60, -100}, t + 9s));  // locked: on while the mic is quiet
    EXPECT_FALSE(bleed_gate_step(l, {-20, -100}, t + 9s));
    EXPECT_FALSE(l.locked_until.has_value());
    EXPECT_TRUE(l.activations.empty());

    // Activations older than 3 s are forgotten.
    BleedGate w;
    for (int on = 0; on < 6; ++on) {
        (void)bleed_gate_step(w, {-40, -20}, t0 + on * 1s);
        for (int i = 0; i < 15; ++i) (void)bleed_gate_step(w, {-60, -100}, t0 + on * 1s);
    }
    EXPECT_FALSE(w.locked_until.has_value());
    EXPECT_EQ(w.activations.size(), 4U);
}

TEST(HardMute, OnWithTheGateThenHeldForNineQuietFrames) {
    GatingState s;
    Lines log;
    EXPECT_TRUE(hard_mute(s, {-40, -20}, true, false, &log));
    EXPECT_EQ(s.mute_hold, 10U);
    int held = 0;
    while (hard_mute(s, {-40, -20}, false, false, &log)) ++held;
    EXPECT_EQ(held, 9);
    EXPECT_THAT(log.lines,
                ElementsAre("mic: hard-muted mic=-40.0dB loop=-20.0dB gate=true vad=false below_vad_floor=false hold=true",
                            "mic: unmuted mic=-40.0dB loop=-20.0dB gate=false vad=false below_vad_floor=false hold=false"));
    GatingState v;
    EXPECT_FALSE(hard_mute(v, {-40, -20}, true, true, nullptr));  // speech keeps the microphone
    EXPECT_FALSE(hard_mute(v, {-29, -20}, true, false, nullptr));  // loud enough
}

TEST(GateTransitions, LinesOnEdgesOnly) {
    GatingState s;
    Lines log;
    gate_transitions(s, {-40, -20}, true, &log);
    gate_transitions(s, {-40, -20}, true, &log);
    gate_transitions(s, {-41.25F, -22}, false, &log);
    EXPECT_THAT(log.lines, ElementsAre("gate: activated mic=-40.0dB loop=-20.0dB", "gate: released mic=-41.2dB loop=-22.0dB"));
}

// Runs rules 4 to 7 as the session does for one frame; returns what would be sent.
struct FrameOut {
    std::vector<int> flushed;  // frame numbers from the pre-roll
    bool payload = false;      // false: the silent payload
};
FrameOut frame(GatingState& s, SilenceReport& r, int number, Levels lv, bool vad, Instant now, Lines* log) {
    FrameOut out;
    const auto sp = update_speech(s, lv, vad);
    push_pre_roll(s, std::vector<std::uint8_t>{static_cast<std::uint8_t>(number)}, false);
    const bool prev = s.was_active;
    if (sp.active && !prev) {
        auto f = begin_speech_onset(s, lv, vad, now, log);
        for (const auto& p : f.payloads) out.flushed.push_back(p[0]);
        finish_speech_onset(s, f, lv, false, vad, true, log);
    } else if (!sp.active && prev) {
        speech_end(s, lv, log);
    }
    s.was_active = sp.active;
    out.payload = send_decision(s, sp.speech, lv, now, r, log);
    churn_check(s, sp.active, prev, now, log);
    return out;
}

constexpr Levels kQuiet{-60, -60};
constexpr Levels kLoud{-20, -60};

TEST(SpeechRules, FirstFrameOfACaptureIsAnOnsetSentAsSilence) {
    GatingState s;
    SilenceReport r{t0 - 10s};
    Lines log;
    auto f1 = frame(s, r, 1, kQuiet, false, t0, &log);
    EXPECT_EQ(f1.flushed, std::vector<int>{1});
    EXPECT_FALSE(f1.payload);
    EXPECT_FALSE(frame(s, r, 2, kQuiet, false, t0, &log).payload);
    (void)frame(s, r, 3, kQuiet, false, t0, &log);
    EXPECT_THAT(log.lines, ElementsAre("speech: start mic=-60.0dB loop=-60.0dB vad=false", "pre-roll: flushed 1 frames",
                                       "speech: end mic=-60.0dB loop=-60.0dB"));
}

TEST(SpeechRules, OnsetFlushesThreeAndCountdownKeepsSevenFrames) {
    GatingState s;
    SilenceReport r{t0};
    for (int i = 1; i <= 5; ++i) (void)frame(s, r, i, kQuiet, false, t0, nullptr);
    auto onset = frame(s, r, 6, kLoud, false, t0, nullptr);
    EXPECT_EQ(onset.flushed, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(onset.payload);
    std::vector<bool> after;
    for (int i = 7; i <= 15; ++i) after.push_back(frame(s, r, i, kQuiet, false, t0, nullptr).payload);
    EXPECT_EQ(after, (std::vector<bool>{true, true, true, true, true, true, true, false, false}));
    // vad alone is speech too.
    EXPECT_TRUE(frame(s, r, 16, kQuiet, true, t0, nullptr).payload);
}

TEST(SpeechRules, StillSilentReportAt20sThenEvery30s) {
    GatingState s;
    s.was_active = true;
    s.silent_frames = 5;
    SilenceReport r{t0 - 10s};
    Lines log;
    for (int tenth = 0; tenth <= 800; ++tenth) (void)frame(s, r, 0, kQuiet, false, t0 + tenth * 100ms, &log);
    std::vector<std::string> silence;
    for (const auto& l : log.lines) {
        if (l.starts_with("silence:")) silence.push_back(l);
    }
    EXPECT_THAT(silence, ElementsAre("silence: 30s mic=-60.0dB loop=-60.0dB", "silence: 30s mic=-60.0dB loop=-60.0dB",
                                     "silence: 30s mic=-60.0dB loop=-60.0dB"));
    EXPECT_EQ(r.last, t0 + 80s);  // reports at 20 s, 50 s and 80 s
}

TEST(SpeechRules, ChurnLineAfterTwoSegmentsAndWarningAboveTen) {
    corvane::testing::LogCapture logs{log::Level::Info};
    GatingState s;
    s.was_active = false;
    s.silent_frames = 5;
    SilenceReport r{t0};
    Lines log;
    Instant t = t0;
    auto segment = [&] {
        (void)frame(s, r, 0, kLoud, false, t, &log);
        for (int i = 0; i < 4; ++i) {
            t += 100ms;
            (void)frame(s, r, 0, kQuiet, false, t, &log);
        }
    };
    segment();
    segment();
    EXPECT_THAT(log.lines.back(), "churn: 4 rapid toggles in 0.8s");
    for (int i = 0; i < 6; ++i) segment();  // 12 toggles by the next report... counted afresh
    EXPECT_TRUE(logs.messages(log::Level::Warn).empty());
    GatingState many;
    many.speech_toggles = 11;
    many.churn_start = t0;
    churn_check(many, false, false, t0 + 2500ms, &log);
    EXPECT_EQ(log.lines.back(), "churn: 11 rapid toggles in 2.5s");
    EXPECT_THAT(logs.messages(log::Level::Warn),
                ElementsAre("VAD churn: 11 speech toggles in 2.5s — mic level may be too low or VAD too sensitive"));
}

// Chunks of 320 in, frames of 1600 out, over many cycles of the queue's storage: every sample
// comes out once and in order.
TEST(FrameHelpers, TheSampleQueueKeepsEverySampleInOrder) {
    SampleQueue q(3200);
    float next_in = 0;
    float next_out = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<float> chunk(320 + static_cast<std::size_t>(round % 3) * 7);
        for (auto& x : chunk) x = next_in++;
        q.append(chunk);
        while (q.size() >= kFrameSamples) {
            for (float x : q.take_front(kFrameSamples)) ASSERT_EQ(x, next_out++);
        }
    }
    EXPECT_EQ(static_cast<float>(q.size()), next_in - next_out);
    EXPECT_EQ(q.take_front(5000).size(), static_cast<std::size_t>(next_in - next_out));
    EXPECT_EQ(q.size(), 0U);
}

// The microphone started 1.5 s after the loopback: the loopback stays ahead by as much for the
// whole capture, and not one of its samples is dropped.
TEST(FrameHelpers, ALateMicrophoneLosesNoLoopbackSamples) {
    FrameBuffers b;
    float next_loop = 0;
    float expected = 0;
    auto loop_chunk = [&] {
        std::vector<float> c(320);
        for (auto& x : c) x = next_loop++;
        append_loopback(b.loopback, c);
    };
    for (int i = 0; i < 75; ++i) loop_chunk();  // 1.5 s before the first microphone chunk
    for (int i = 0; i < 3000; ++i) {  // a minute of both, the loopback a little early or late
        if (i % 7 != 3) loop_chunk();
        b.mic.append(std::vector<float>(320, 0.0F));
        if (i % 7 == 4) loop_chunk();
        while (b.mic.size() >= kFrameSamples) {
            FrameInput in = take_frame(b);
            ASSERT_TRUE(in.loopback);
            for (float x : *in.loopback) ASSERT_EQ(x, expected++);
        }
    }
    EXPECT_EQ(static_cast<float>(b.loopback.size()), next_loop - expected);
    EXPECT_GT(b.loopback.size(), 70U * 320U);  // still about 1.5 s ahead
}

TEST(SendClock, AFrameALittleEarlyWaitsForItsBeatAndAnyOtherGoesAtOnce) {
    const SteadyInstant beat = SteadyInstant{} + std::chrono::hours(1);
    EXPECT_FALSE(send_hold_until(SendClock{}, beat));  // the first frame of a session
    struct Case {
        std::chrono::milliseconds ready;  // against its beat
        std::optional<SteadyInstant> hold;
    };
    const Case cases[] = {
        {10ms, std::nullopt},                    // late
        {0ms, std::nullopt},                     // on its beat
        {-20ms, beat},                           // early: waits
        {-kSendHoldWindow, beat},                // as early as may wait
        {-kSendHoldWindow - 1ms, std::nullopt},  // a backlog: at once
        {-100ms, std::nullopt},                  // a source faster than real time
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send_hold_until(SendClock{beat}, beat + c.ready), c.hold) << c.ready.count() << " ms";
    }
}

// Beats are counted from beats: a send that wakes late does not move the next one.
TEST(SendClock, TheNextBeatFollowsTheGridAndStartsAgainOnlyFromAFrameThatMissedIt) {
    const SteadyInstant beat = SteadyInstant{} + std::chrono::hours(1);
    struct Case {
        std::chrono::milliseconds ready;  // against its beat
        std::chrono::milliseconds sent;   // against its beat
        std::chrono::milliseconds next;   // the next beat, against this one
    };
    const Case cases[] = {
        {-5ms, 3ms, kSendPeriod},                            // waited, woke 3 ms late: still on the grid
        {-kSendMargin, 0ms, kSendPeriod},                    // as early as keeps the grid where it is
        {-kSendMargin - 1ms, 0ms, kSendPeriod - kSendGive},  // grid too far behind: comes back a little
        {12ms, 12ms, 12ms + kSendPeriod},                    // missed its beat: the grid starts from it
        {-kSendHoldWindow - 1ms, -kSendHoldWindow - 1ms, -kSendHoldWindow - 1ms + kSendPeriod},  // a backlog
    };
    for (const auto& c : cases) {
        SendClock clock{beat};
        frame_sent(clock, beat + c.ready, beat + c.sent);
        EXPECT_EQ(clock.beat, beat + c.next) << c.ready.count() << " ms";
    }
    SendClock first;
    frame_sent(first, beat, beat);
    EXPECT_EQ(first.beat, beat + kSendPeriod);
}

TEST(FrameHelpers, LevelsBuffersAndTexts) {
    EXPECT_EQ(level_dbfs(std::vector<float>(1600, 0.0F)), -100.0F);
    EXPECT_EQ(level_dbfs({}), -100.0F);
    EXPECT_NEAR(level_dbfs(std::vector<float>(1600, 0.5F)), -6.0206F, 1e-3);
    SampleQueue buf(3200);
    const std::size_t chunk = kLoopbackBufferMax / 16;
    for (int i = 0; i < 20; ++i) append_loopback(buf, std::vector<float>(chunk, static_cast<float>(i)));
    EXPECT_EQ(buf.size(), kLoopbackBufferMax);
    EXPECT_EQ(buf.samples().back(), 19.0F);
    EXPECT_EQ(buf.samples().front(), 4.0F);  // the oldest samples went
    EXPECT_EQ(sorted_compact(*parse_json(R"({"type":"speaker_labels","labels":{"mic:0":"Host"}})")),
              R"({"labels":{"mic:0":"Host"},"type":"speaker_labels"})");
    CaptureConfig c;
    c.session_id = "abc";
    c.language = "multi";
    EXPECT_EQ(hello_message(c),
              R"({"format":{"channel_map":["mic","loopback"],"channels":2,"encoding":"linear16","interleaved":true,)"
              R"("sample_rate":16000},"language":"multi","model":null,"session_id":"abc","speaker_count":null,"type":"hello"})");
    EXPECT_EQ(reconnect_delay(1, 500ms), 1000ms);
    EXPECT_EQ(reconnect_delay(2, 500ms), 2000ms);
    EXPECT_EQ(reconnect_delay(9, 500ms), 16000ms);
    EXPECT_EQ(short_session_id("abcd"), "abcd");
    EXPECT_EQ(short_session_id("abcd1234-ffff"), "abcd1234");
    EXPECT_EQ(short_session_id("abcdefgé"), "abcdefg");  // é would straddle byte eight
    EXPECT_EQ(os_thread_name("corvane-loopback-abcd1234"), "corvane-loopbac");
    EXPECT_EQ(os_thread_name("corvane-mic-abcd"), "corvane-mic-abc");
}

}  // namespace
}  // namespace corvane::audio

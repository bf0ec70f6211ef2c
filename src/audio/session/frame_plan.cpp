#include "audio/session/frame_plan.hpp"

#include <chrono>

#include <fmt/format.h>

#include "audio/dsp/levels.hpp"
#include "audio/dsp/wire_format.hpp"
#include "audio/log_targets.hpp"
#include "common/log.hpp"
#include "common/saturating.hpp"

namespace corvane::audio {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t kRouteCheckEvery = 50;
constexpr auto kStatsWindow = 5s;
constexpr double kDropoutFps = 9.0;
constexpr float kMutedMicGain = 0.1F;

// The rules and the processor write their lines here, so they land in the plan in the order
// they were decided.
class PlannedLines final : public MeetingLogSink {
public:
    explicit PlannedLines(std::vector<FrameAction>& actions) : actions_(actions) {}
    void meeting_log_line(std::string_view text) override { actions_.emplace_back(frame_action::Line{std::string(text)}); }

private:
    std::vector<FrameAction>& actions_;
};

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return saturating_add(a, b); }

}  // namespace

void FrameStatistics::start_window(Instant now) {
    window_start = now;
    frames = loop_starved_frames = bytes = non_silent_bytes = sent_frames = non_silent_frames = 0;
}

void FrameStatistics::count_sent(std::size_t payload_bytes, bool real) {
    total_bytes = plus(total_bytes, payload_bytes);
    bytes = plus(bytes, payload_bytes);
    sent_frames = plus(sent_frames, 1);
    if (real) {
        total_non_silent_bytes = plus(total_non_silent_bytes, payload_bytes);
        non_silent_bytes = plus(non_silent_bytes, payload_bytes);
        non_silent_frames = plus(non_silent_frames, 1);
    }
}

bool route_check_due(const FrameStatistics& stats) { return plus(stats.frames, 1) % kRouteCheckEvery == 0; }

FramePlan plan_frame(CaptureFrameState& c, SessionFrameState& s, FrameInput in, FrameProcessor& processor,
                     const StereoEncoder& encode) {
    FramePlan plan;
    PlannedLines lines(plan.actions);
    FrameStatistics& st = c.stats;

    // 1. Output route.
    st.frames = plus(st.frames, 1);
    if (in.route && *in.route != c.route) {
        c.route = *in.route;
        const bool aec = c.route == OutputRoute::Speakers;
        log::info(kAudioTarget, "output route changed to {} — aec={}", output_route_text(c.route), aec);
        lines.meeting_log_line(fmt::format("output_route={} aec={}", output_route_text(c.route), aec));
    }
    // 2. A starved loopback is heard as silence.
    std::vector<float> loop;
    if (in.loopback) {
        loop = std::move(*in.loopback);
    } else {
        loop.assign(kFrameSamples, 0.0F);
        st.loop_starved_frames = plus(st.loop_starved_frames, 1);
    }
    // 3. Levels of the raw frames.
    const Levels lv{level_dbfs(in.mic), level_dbfs(loop)};
    plan.levels = lv;
    // 4. Clean the microphone frame.
    const CleanedFrame cleaned = processor.process(in.mic, &lines);
    const bool vad = cleaned.vad;
    // 5. Bleed gate.
    const Instant now = in.now;
    const bool gate = bleed_gate_step(s.bleed_gate, lv, now);
    // 6. Statistics window.
    const auto elapsed = now - st.window_start;
    if (elapsed >= kStatsWindow) {
        const double secs = std::chrono::duration<double>(elapsed).count();
        const double fps = static_cast<double>(st.frames) / secs;
        lines.meeting_log_line(fmt::format(
            "frame: mic={:.1f}dB loop={:.1f}dB speech={} gate={} vad={} frames={} fps={:.0f} bytes={} "
            "non_silent_bytes={} sent_frames={} non_silent_frames={} total_bytes={} "
            "total_non_silent_bytes={} loop_starved_frames={}",
            lv.mic, lv.loop, c.gating.was_active, gate, vad, st.frames, fps, st.bytes, st.non_silent_bytes,
            st.sent_frames, st.non_silent_frames, st.total_bytes, st.total_non_silent_bytes, st.loop_starved_frames));
        if (fps < kDropoutFps)
            log::warn(kAudioTarget, "[pipeline] possible dropout: {:.0f} fps (expected 10) over {:.1f}s", fps, secs);
        st.start_window(now);
    }
    // 7. Gate transitions and the hard mute.
    gate_transitions(c.gating, lv, gate, &lines);
    const bool muted = hard_mute(c.gating, lv, gate, vad, &lines);
    // 8. Mix.
    std::vector<std::uint8_t> mixed = encode(cleaned.samples, loop);
    // 9. Recording: a muted microphone is kept, lowered, in the file.
    if (in.recording) {
        if (muted) {
            std::vector<float> lowered(cleaned.samples);
            for (auto& x : lowered) x *= kMutedMicGain;
            plan.actions.emplace_back(frame_action::Record{encode(lowered, loop)});
        } else {
            plan.actions.emplace_back(frame_action::Record{mixed});
        }
    }
    // 10. Payload: on loudspeakers a muted microphone goes out as zeros.
    std::vector<std::uint8_t> payload;
    if (c.route == OutputRoute::Speakers && muted) {
        const std::vector<float> zeros(kFrameSamples, 0.0F);
        payload = encode(zeros, loop);
    } else {
        payload = std::move(mixed);
    }
    // 11. Speech edges, pre-roll and the send decision.
    const SpeechState sp = update_speech(c.gating, lv, vad);
    push_pre_roll(c.gating, payload, muted);
    const bool previous_active = c.gating.was_active;
    if (sp.active && !previous_active) {
        PreRollFlush flush = begin_speech_onset(c.gating, lv, vad, now, &lines);
        for (auto& p : flush.payloads) plan.actions.emplace_back(frame_action::Send{std::move(p), true});
        finish_speech_onset(c.gating, flush, lv, gate, vad, c.first_chunk_logged, &lines);
    } else if (!sp.active && previous_active) {
        speech_end(c.gating, lv, &lines);
    }
    c.gating.was_active = sp.active;
    const bool real = send_decision(c.gating, sp.speech, lv, now, s.silence, &lines);
    std::vector<std::uint8_t> out = real ? std::move(payload) : std::vector<std::uint8_t>(kFrameBytes, 0);
    st.count_sent(out.size(), real);
    plan.actions.emplace_back(frame_action::Send{std::move(out), false});
    // 12. First chunk.
    if (sp.active && !c.first_chunk_logged) {
        plan.first_chunk = true;
        lines.meeting_log_line(fmt::format("first-chunk: sent mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop));
        if (muted) {
            lines.meeting_log_line(fmt::format("first-chunk: mic hard-muted mic={:.1f}dB loop={:.1f}dB gate={} vad={} "
                                               "below_vad_floor={} hold={}",
                                               lv.mic, lv.loop, gate, vad, below_vad_floor(lv.mic),
                                               c.gating.mute_hold > 0));
        }
    }
    // 13. Churn.
    churn_check(c.gating, sp.active, previous_active, now, &lines);
    return plan;
}

}  // namespace corvane::audio

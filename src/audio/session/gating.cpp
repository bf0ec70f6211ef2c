#include "audio/session/gating.hpp"

#include <fmt/format.h>

#include "common/env_flags.hpp"
#include "audio/log_targets.hpp"
#include "common/log.hpp"
#include "common/saturating.hpp"

namespace corvane::audio {
namespace {

constexpr float kGateMicBelow = -25.0F;
constexpr float kGateLoopAtLeast = -45.0F;
constexpr float kGateDifference = 8.0F;
constexpr float kMuteMicBelow = -30.0F;
constexpr float kSpeechAbove = -35.0F;
constexpr float kVadFloor = -45.0F;
constexpr std::uint32_t kGateReleaseFrames = 15;
constexpr std::size_t kLockActivations = 6;
constexpr auto kActivationWindow = std::chrono::seconds(3);
constexpr auto kLockFor = std::chrono::seconds(10);
constexpr std::uint32_t kMuteHoldFrames = 10;
constexpr std::uint32_t kSendCountdown = 8;
constexpr auto kSilenceReportEvery = std::chrono::seconds(30);

bool verbose() { return log_verbose_enabled() && log::enabled(log::Level::Debug, kAudioTarget); }

void line(MeetingLogSink* log, const std::string& text) {
    if (log != nullptr) log->meeting_log_line(text);
}

Instant minus_or_now(Instant now, std::chrono::steady_clock::duration d) {
    return now.time_since_epoch() >= d ? now - d : now;
}

}  // namespace

bool below_vad_floor(float mic_db) { return mic_db < kVadFloor; }

bool bleed_gate_step(BleedGate& g, Levels lv, Instant now) {
    const bool condition = lv.mic < kGateMicBelow && lv.loop >= kGateLoopAtLeast;
    const bool activation = condition && lv.loop - lv.mic >= kGateDifference;
    if (g.locked_until) {
        if (now < *g.locked_until && lv.mic < kGateMicBelow) {
            g.active = true;
            g.frames_since_activation = 0;
            return true;
        }
        g.locked_until.reset();
        g.activations.clear();
        g.active = false;
        g.frames_since_activation = 0;
    }
    if (activation) {
        if (!g.active) {
            g.activations.push_back(now);
            const Instant horizon = minus_or_now(now, kActivationWindow);
            while (!g.activations.empty() && g.activations.front() < horizon) g.activations.pop_front();
            if (g.activations.size() >= kLockActivations) g.locked_until = now + kLockFor;
            g.active = true;
        }
        g.frames_since_activation = 0;
    } else if (g.active) {
        g.frames_since_activation = saturating_add<std::uint32_t>(g.frames_since_activation, 1);
        if (g.frames_since_activation >= kGateReleaseFrames) {
            g.active = false;
            g.frames_since_activation = 0;
        }
    }
    return g.active;
}

void gate_transitions(GatingState& s, Levels lv, bool gate, MeetingLogSink* log) {
    if (gate && !s.was_gated) {
        if (verbose()) log::debug(kAudioTarget, "[bleed-gate] activated: mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop);
        line(log, fmt::format("gate: activated mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop));
    } else if (!gate && s.was_gated) {
        if (verbose()) log::debug(kAudioTarget, "[bleed-gate] released: mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop);
        line(log, fmt::format("gate: released mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop));
    }
    s.was_gated = gate;
}

bool hard_mute(GatingState& s, Levels lv, bool gate, bool vad, MeetingLogSink* log) {
    bool muted = false;
    if (gate) {
        if (vad) {
            s.mute_hold = 0;
        } else if (lv.mic < kMuteMicBelow) {
            s.mute_hold = kMuteHoldFrames;
            muted = true;
        } else {
            s.mute_hold = 0;
        }
    } else if (vad || lv.mic >= kMuteMicBelow) {
        s.mute_hold = 0;
    } else {
        muted = s.mute_hold > 1;
        if (s.mute_hold > 0) --s.mute_hold;
    }
    const bool floor = below_vad_floor(lv.mic);
    if (!muted && s.was_muted) {
        line(log, fmt::format("mic: unmuted mic={:.1f}dB loop={:.1f}dB gate={} vad={} below_vad_floor={} hold=false",
                              lv.mic, lv.loop, gate, vad, floor));
    } else if (muted && !s.was_muted) {
        line(log, fmt::format("mic: hard-muted mic={:.1f}dB loop={:.1f}dB gate={} vad={} below_vad_floor={} hold={}",
                              lv.mic, lv.loop, gate, vad, floor, s.mute_hold > 0));
    }
    s.was_muted = muted;
    return muted;
}

SpeechState update_speech(GatingState& s, Levels lv, bool vad) {
    SpeechState out;
    out.speech = lv.mic > kSpeechAbove || lv.loop > kSpeechAbove || vad;
    if (out.speech) {
        s.silent_frames = 0;
        out.active = true;
    } else {
        s.silent_frames = saturating_add<std::uint32_t>(s.silent_frames, 1);
        out.active = s.silent_frames < 3;
    }
    return out;
}

void push_pre_roll(GatingState& s, std::vector<std::uint8_t> payload, bool muted) {
    s.pre_roll.push_back(PreRollEntry{std::move(payload), muted});
    while (s.pre_roll.size() > kPreRollFrames) s.pre_roll.pop_front();
}

PreRollFlush begin_speech_onset(GatingState& s, Levels lv, bool vad, Instant now, MeetingLogSink* log) {
    line(log, fmt::format("speech: start mic={:.1f}dB loop={:.1f}dB vad={}", lv.mic, lv.loop, vad));
    s.speech_toggles = saturating_add<std::uint32_t>(s.speech_toggles, 1);
    if (!s.churn_start) s.churn_start = now;
    PreRollFlush flush;
    while (!s.pre_roll.empty()) {
        flush.any_muted = flush.any_muted || s.pre_roll.front().muted;
        flush.payloads.push_back(std::move(s.pre_roll.front().payload));
        s.pre_roll.pop_front();
    }
    return flush;
}

void finish_speech_onset(const GatingState& s, const PreRollFlush& flush, Levels lv, bool gate, bool vad,
                         bool first_chunk_logged, MeetingLogSink* log) {
    const auto n = flush.payloads.size();
    if (verbose()) log::debug(kAudioTarget, "[pre-roll] flushing {} frames on silence→speech", n);
    if (!first_chunk_logged) log::info(kAudioTarget, "[pipeline] first audio chunk: pre-roll of {} frames", n);
    line(log, fmt::format("pre-roll: flushed {} frames", n));
    if (flush.any_muted) {
        line(log, fmt::format("pre-roll: mic hard-muted mic={:.1f}dB loop={:.1f}dB gate={} vad={} below_vad_floor={} "
                              "hold={}",
                              lv.mic, lv.loop, gate, vad, below_vad_floor(lv.mic), s.mute_hold > 0));
    }
}

void speech_end(GatingState& s, Levels lv, MeetingLogSink* log) {
    s.speech_toggles = saturating_add<std::uint32_t>(s.speech_toggles, 1);
    line(log, fmt::format("speech: end mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop));
}

bool send_decision(GatingState& s, bool speech, Levels lv, Instant now, SilenceReport& report, MeetingLogSink* log) {
    if (speech) {
        s.send_countdown = kSendCountdown;
        return true;
    }
    if (s.send_countdown > 0) {
        --s.send_countdown;
        if (s.send_countdown > 0) return true;
    }
    const auto since = now - report.last;
    if (since >= kSilenceReportEvery) {
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
        log::info(kAudioTarget, "[pipeline] still silent after {}s", secs);
        line(log, fmt::format("silence: {}s mic={:.1f}dB loop={:.1f}dB", secs, lv.mic, lv.loop));
        report.last = now;
    }
    return false;
}

void churn_check(GatingState& s, bool active, bool previous_active, Instant now, MeetingLogSink* log) {
    if (active || previous_active || s.speech_toggles < 4) return;
    const double elapsed = s.churn_start ? std::chrono::duration<double>(now - *s.churn_start).count() : 0.0;
    line(log, fmt::format("churn: {} rapid toggles in {:.1f}s", s.speech_toggles, elapsed));
    if (s.speech_toggles > 10) {
        log::warn(kAudioTarget,
                  "VAD churn: {} speech toggles in {:.1f}s — mic level may be too low or VAD too sensitive",
                  s.speech_toggles, elapsed);
    }
    s.speech_toggles = 0;
    s.churn_start.reset();
}

}  // namespace corvane::audio

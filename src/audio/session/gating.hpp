#pragma once
// Frame gating: what of the microphone the service may hear, and when a frame is worth sending.
// Each rule reads the frame's two raw levels (dBFS), the speech flag of the processor and its
// own state; instants come from the caller, so the rules run on any clock.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "audio/dsp/meeting_log_sink.hpp"

namespace corvane::audio {

using Instant = std::chrono::steady_clock::time_point;

struct Levels {
    float mic = 0;
    float loop = 0;
};

struct PreRollEntry {
    std::vector<std::uint8_t> payload;
    bool muted = false;
};

inline constexpr std::size_t kPreRollFrames = 3;

// Capture-long gating state; a reconnection keeps it.
struct GatingState {
    std::deque<PreRollEntry> pre_roll;
    std::uint32_t send_countdown = 0;
    std::uint32_t mute_hold = 0;
    std::uint32_t silent_frames = 0;
    bool was_active = false;
    bool was_gated = false;
    bool was_muted = false;
    std::uint32_t speech_toggles = 0;
    std::optional<Instant> churn_start;
};

// The bleed detector; fresh with every connection.
struct BleedGate {
    std::deque<Instant> activations;
    std::optional<Instant> locked_until;
    std::uint32_t frames_since_activation = 0;
    bool active = false;
};

// Per-connection clock of the still-silent report.
struct SilenceReport {
    Instant last;
};

[[nodiscard]] bool below_vad_floor(float mic_db);

// Rule 1: is loopback sound bleeding into the microphone?
[[nodiscard]] bool bleed_gate_step(BleedGate& gate, Levels levels, Instant now);

// Rule 2: log lines when the gate switches.
void gate_transitions(GatingState& s, Levels levels, bool gate, MeetingLogSink* log);

// Rule 3: is the microphone channel silenced?
[[nodiscard]] bool hard_mute(GatingState& s, Levels levels, bool gate, bool vad, MeetingLogSink* log);

// Rule 4: the speech flag of this frame and the new `active` (`was_active` is not touched).
struct SpeechState {
    bool speech = false;
    bool active = false;
};
[[nodiscard]] SpeechState update_speech(GatingState& s, Levels levels, bool vad);

// Rule 5: keeps this frame's payload in the pre-roll.
void push_pre_roll(GatingState& s, std::vector<std::uint8_t> payload, bool muted);

// Rule 6, rising edge, first half: the "speech: start" line, the toggle count, and the pre-roll
// taken out oldest first for the caller to send.
struct PreRollFlush {
    std::vector<std::vector<std::uint8_t>> payloads;
    bool any_muted = false;
};
[[nodiscard]] PreRollFlush begin_speech_onset(GatingState& s, Levels levels, bool vad, Instant now, MeetingLogSink* log);
// Second half, once the flush was sent.
void finish_speech_onset(const GatingState& s, const PreRollFlush& flush, Levels levels, bool gate, bool vad,
                         bool first_chunk_logged, MeetingLogSink* log);
// Rule 6, falling edge.
void speech_end(GatingState& s, Levels levels, MeetingLogSink* log);

// Rule 7: true when the frame goes out as its payload, false for the silent payload.
[[nodiscard]] bool send_decision(GatingState& s, bool speech, Levels levels, Instant now, SilenceReport& report,
                                 MeetingLogSink* log);

// Rule 8, after a successful send; `previous_active` is `was_active` from before rule 6.
void churn_check(GatingState& s, bool active, bool previous_active, Instant now, MeetingLogSink* log);

}  // namespace corvane::audio

#pragma once
// A voice-activity session: the classifier's running state and the hangover state machine that
// smooths its raw decisions, over one filter bank.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "vad/error.hpp"
#include "vad/filterbank.hpp"
#include "vad/simd.hpp"

namespace corvane::vad {

struct VadConfig {
    std::uint64_t min_speech_frames = 0;
    std::uint64_t min_silence_frames = 0;
    std::uint64_t hangover_frames = 0;
    float threshold = 0.0F;
};

struct VadSession {
    VadConfig config;
    std::uint64_t speech_run = 0;
    std::uint64_t silence_run = 0;
    std::uint64_t hangover_left = 0;
    bool active = false;
    Bands noise_mean{};
    Bands prev_features{};
    Bands prev_delta{};
    std::size_t frame_len = 0;
    Filterbank filterbank;
    FrameBuffers buffers;
    bool first_frame = true;
};

struct Classification {
    float score = 0.0F;
    bool speech = false;  // score >= threshold; a NaN score is non-speech
};

[[nodiscard]] std::expected<VadSession, VadError> new_vad_session(std::uint32_t sample_rate, VadConfig config);
[[nodiscard]] VadSession init_vad_session(Filterbank filterbank, VadConfig config);

// The smoothed decision for one frame of exactly `frame_len` samples; a frame of another length
// is refused and leaves the session as it was.
[[nodiscard]] std::expected<bool, VadError> detect_frame(VadSession& session, std::span<const float> frame);

// Scores the band energies and updates the classifier state (noise mean, history, first_frame).
Classification classify_frame(VadSession& session, const Bands& x, float threshold, bool first_frame);

// The hangover state machine on one raw decision; returns the smoothed decision.
bool smooth_decision(VadSession& session, bool raw_speech);

}  // namespace corvane::vad

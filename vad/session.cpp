#include "vad/session.hpp"

#include <utility>

namespace corvane::vad {

std::expected<VadSession, VadError> new_vad_session(std::uint32_t sample_rate, VadConfig config) {
    auto fb = new_filterbank(sample_rate);
    if (!fb) return std::unexpected(fb.error());
    return init_vad_session(std::move(*fb), config);
}

VadSession init_vad_session(Filterbank filterbank, VadConfig config) {
    VadSession s;
    s.config = config;
    s.frame_len = filterbank.n;
    s.buffers = allocate_frame_buffers(filterbank);
    s.filterbank = std::move(filterbank);
    s.first_frame = true;
    return s;
}

Classification classify_frame(VadSession& session, const Bands& x, float threshold, bool first_frame) {
    Classification c;
    if (first_frame) {
        c.score = first_frame_score(x);
        c.speech = c.score >= threshold;
        // The noise estimate starts at the first frame, whatever it holds.
        session.noise_mean = x;
        session.prev_features = x;
        session.prev_delta = Bands{};
    } else {
        Bands delta{};
        c.score = frame_score(x, session.noise_mean, session.prev_features, session.prev_delta, delta);
        c.speech = c.score >= threshold;
        if (!c.speech) adapt_noise_mean(session.noise_mean, x);
        session.prev_features = x;
        session.prev_delta = delta;
    }
    session.first_frame = false;
    return c;
}

bool smooth_decision(VadSession& s, bool raw_speech) {
    if (raw_speech) {
        s.speech_run += 1;
        s.silence_run = 0;
        s.hangover_left = s.config.hangover_frames;
        if (!s.active && s.speech_run >= s.config.min_speech_frames) s.active = true;
        return s.active;
    }
    s.speech_run = 0;
    s.silence_run += 1;
    if (!s.active) {
        s.hangover_left = 0;
        return false;
    }
    if (s.silence_run < s.config.min_silence_frames) return true;
    if (s.hangover_left > 0) {
        s.hangover_left -= 1;
        return true;
    }
    s.active = false;
    s.silence_run = 0;
    return false;
}

std::expected<bool, VadError> detect_frame(VadSession& session, std::span<const float> frame) {
    if (frame.size() != session.frame_len) {
        return std::unexpected(VadError(InvalidFrameLength{session.frame_len, frame.size()}));
    }
    frame_features(session.filterbank, frame, session.buffers);
    const auto x = band_log_energies(
        std::span<const fftwf_complex>(session.buffers.spectrum.get(), session.frame_len / 2 + 1));
    const auto c = classify_frame(session, x, session.config.threshold, session.first_frame);
    return smooth_decision(session, c.speech);
}

}  // namespace corvane::vad

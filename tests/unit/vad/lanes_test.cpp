// The four-lane paths against a plain scalar evaluation in the classifier's own order.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "vad/session.hpp"

namespace corvane::vad {
namespace {

// Deterministic test signal: quiet noise with louder harmonic bursts of changing pitch and level.
std::vector<float> test_signal(std::size_t frames, std::size_t n, std::uint32_t rate) {
    std::vector<float> s(frames * n);
    std::uint32_t seed = 12345;
    const auto noise = [&] {
        seed = seed * 1664525U + 1013904223U;
        return static_cast<float>(seed >> 8) / 16777216.0F - 0.5F;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const std::size_t frame = i / n;
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        float v = 0.01F * noise();
        if ((frame / 7) % 3 == 1) {
            const float f0 = 120.0F + 15.0F * static_cast<float>(frame % 11);
            const float level = 0.05F + 0.03F * static_cast<float>(frame % 5);
            for (int h = 1; h <= 12; ++h) {
                v += level / static_cast<float>(h) *
                     std::sin(2.0F * std::numbers::pi_v<float> * f0 * static_cast<float>(h) * t);
            }
        }
        s[i] = v;
    }
    return s;
}

struct ScalarReference {
    Bands noise_mean{};
    Bands prev_features{};
    Bands prev_delta{};
    bool first = true;
    VadConfig config;
    std::uint64_t speech_run = 0, silence_run = 0, hangover_left = 0;
    bool active = false;

    float score(const Bands& x) {
        if (first) {
            float lo = 0.0F, hi = 0.0F;
            for (std::size_t k = 0; k < 4; ++k) lo += weights_energy[k] * x[k];
            for (std::size_t k = 4; k < 8; ++k) hi += weights_energy[k] * x[k];
            const float s = (lo + hi) + classifier_bias;
            noise_mean = x;
            prev_features = x;
            prev_delta = {};
            first = false;
            return s;
        }
        Bands a{}, delta{};
        for (std::size_t k = 0; k < 8; ++k) {
            delta[k] = x[k] - prev_features[k];
            const float delta2 = delta[k] - prev_delta[k];
            a[k] = ((weights_noise_dev[k] * (x[k] - noise_mean[k]) + weights_energy[k] * x[k]) +
                    weights_delta[k] * delta[k]) +
                   weights_delta2[k] * delta2;
        }
        const float s = (((a[0] + a[1]) + a[2]) + a[3]) + (((a[4] + a[5]) + a[6]) + a[7]) + classifier_bias;
        if (!(s >= config.threshold)) {
            for (std::size_t k = 0; k < 8; ++k) noise_mean[k] += (x[k] - noise_mean[k]) * 0.01F;
        }
        prev_features = x;
        prev_delta = delta;
        return s;
    }

    bool smooth(bool raw) {
        if (raw) {
            ++speech_run;
            silence_run = 0;
            hangover_left = config.hangover_frames;
            if (!active && speech_run >= config.min_speech_frames) active = true;
            return active;
        }
        speech_run = 0;
        ++silence_run;
        if (!active) {
            hangover_left = 0;
            return false;
        }
        if (silence_run < config.min_silence_frames) return true;
        if (hangover_left > 0) {
            --hangover_left;
            return true;
        }
        active = false;
        silence_run = 0;
        return false;
    }
};

constexpr VadConfig program_config{2, 8, 2, std::bit_cast<float>(0x3F71C843U)};

TEST(Lanes, WindowMatchesScalarProduct) {
    const auto w = hann_window(512);
    auto frame = test_signal(1, 512, 16000);
    auto expected = frame;
    for (std::size_t i = 0; i < frame.size(); ++i) expected[i] = frame[i] * w[i];
    apply_window(frame, w);
    for (std::size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], expected[i]) << i;
}

TEST(Lanes, ClassifierMatchesScalarReferenceBitForBit) {
    for (std::uint32_t rate : {8000U, 16000U}) {
        auto stepped = new_vad_session(rate, program_config);
        auto detector = new_vad_session(rate, program_config);
        ASSERT_TRUE(stepped && detector);
        ScalarReference ref;
        ref.config = program_config;
        const std::size_t n = stepped->frame_len;
        const std::size_t frames = 400;
        const auto signal = test_signal(frames, n, rate);
        std::size_t speech_frames = 0, active_frames = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const std::span<const float> frame(signal.data() + f * n, n);
            frame_features(stepped->filterbank, frame, stepped->buffers);
            const auto x = band_log_energies({stepped->buffers.spectrum.get(), n / 2 + 1});
            const auto c = classify_frame(*stepped, x, program_config.threshold, stepped->first_frame);
            const float want = ref.score(x);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(c.score), std::bit_cast<std::uint32_t>(want))
                << "rate " << rate << " frame " << f << ": " << c.score << " vs " << want;
            ASSERT_EQ(stepped->noise_mean, ref.noise_mean) << f;
            const bool want_active = ref.smooth(want >= program_config.threshold);
            const auto got = detect_frame(*detector, frame);
            ASSERT_TRUE(got);
            ASSERT_EQ(*got, want_active) << "rate " << rate << " frame " << f;
            speech_frames += c.speech ? 1U : 0U;
            active_frames += *got ? 1U : 0U;
        }
        // The signal must exercise both decisions, or the comparison proves little.
        EXPECT_GT(speech_frames, 20U) << rate;
        EXPECT_LT(speech_frames, frames - 20U) << rate;
        EXPECT_GT(active_frames, speech_frames) << rate;  // hangover extends speech
    }
}

}  // namespace
}  // namespace corvane::vad

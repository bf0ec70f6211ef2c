#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vad/session.hpp"

namespace corvane::vad {
namespace {

constexpr VadConfig program_config{2, 8, 2, std::bit_cast<float>(0x3F71C843U)};

TEST(VadConstants, Bits) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(classifier_bias), 0xBF013C12U);
    EXPECT_FLOAT_EQ(program_config.threshold, 0.944462F);
}

TEST(VadSession, RefusesUnsupportedRate) {
    const auto s = new_vad_session(44100, program_config);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().message(), "unsupported sample rate: 44100 Hz. Only 8000 and 16000 Hz are supported.");
}

TEST(VadSession, WrongFrameLengthLeavesSessionUnchanged) {
    auto s = new_vad_session(16000, program_config);
    ASSERT_TRUE(s);
    std::vector<float> frame(512);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0.3F * std::sin(0.2F * static_cast<float>(i));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(detect_frame(*s, frame));
    const auto before_nm = s->noise_mean;
    const auto before_pf = s->prev_features;
    const auto before_pd = s->prev_delta;
    const auto before = std::tuple(s->speech_run, s->silence_run, s->hangover_left, s->active, s->first_frame);

    const auto r = detect_frame(*s, std::span<const float>(frame.data(), 480));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid frame length: expected 512 samples, got 480");
    EXPECT_EQ(s->noise_mean, before_nm);
    EXPECT_EQ(s->prev_features, before_pf);
    EXPECT_EQ(s->prev_delta, before_pd);
    EXPECT_EQ(std::tuple(s->speech_run, s->silence_run, s->hangover_left, s->active, s->first_frame), before);

    auto s8 = new_vad_session(8000, program_config);
    ASSERT_TRUE(s8);
    EXPECT_EQ(s8->frame_len, 256U);
    EXPECT_FALSE(detect_frame(*s8, frame));
    EXPECT_TRUE(detect_frame(*s8, std::span<const float>(frame.data(), 256)));
}

TEST(VadSession, AllZeroFirstFrame) {
    auto s = new_vad_session(16000, program_config);
    ASSERT_TRUE(s);
    const std::vector<float> zeros(512, 0.0F);
    frame_features(s->filterbank, zeros, s->buffers);
    const auto x = band_log_energies({s->buffers.spectrum.get(), 257});
    for (float e : x) EXPECT_NEAR(e, -23.02585F, 1e-4F);
    const auto c = classify_frame(*s, x, program_config.threshold, true);
    EXPECT_NEAR(c.score, -10.18F, 0.01F);
    EXPECT_FALSE(c.speech);
    EXPECT_EQ(s->noise_mean, x);  // set to the first frame, not adapted toward it
    EXPECT_FALSE(s->first_frame);
}

TEST(VadSession, NoiseMeanMovesOnlyOnNonSpeechLaterFrames) {
    auto s = new_vad_session(16000, program_config);
    ASSERT_TRUE(s);
    const Bands first{-5, -5, -5, -5, -5, -5, -5, -5};
    // A first frame loud enough to score as speech still sets the noise mean to itself.
    const Bands loud{20, 20, 20, 20, 20, 20, 20, 20};
    const auto c0 = classify_frame(*s, loud, program_config.threshold, true);
    EXPECT_TRUE(c0.speech);
    EXPECT_EQ(s->noise_mean, loud);

    const auto c1 = classify_frame(*s, first, program_config.threshold, false);
    ASSERT_FALSE(c1.speech);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(s->noise_mean[k], 20.0F + (-5.0F - 20.0F) * 0.01F);
    EXPECT_EQ(s->prev_features, first);

    const auto nm = s->noise_mean;
    const Bands speechy{30, 30, 30, 30, 30, 30, 30, 30};
    const auto c2 = classify_frame(*s, speechy, program_config.threshold, false);
    ASSERT_TRUE(c2.speech) << c2.score;
    EXPECT_EQ(s->noise_mean, nm);
    EXPECT_EQ(s->prev_delta[1], 35.0F);
}

TEST(VadSession, NanScoreIsNonSpeech) {
    auto s = new_vad_session(16000, program_config);
    ASSERT_TRUE(s);
    Bands x{};
    x[2] = std::nanf("");
    const auto c = classify_frame(*s, x, program_config.threshold, true);
    EXPECT_TRUE(std::isnan(c.score));
    EXPECT_FALSE(c.speech);
}

TEST(Hangover, Sequences) {
    struct Case {
        const char* name;
        std::string raw;   // 'S' speech, '.' non-speech
        std::string want;  // '1' active, '0' not
    };
    const Case cases[] = {
        {"a run of two is needed", "S.SS", "0001"},
        {"held nine frames, released on the tenth", "SS..........", "011111111110"},
        {"speech at the eighth silent frame restarts the count", "SS.......S..........", "01111111111111111110"},
        {"one speech frame in silence does not activate", ".S.S.S", "000000"},
        {"reactivation needs two again", "SS..........S.SS", "0111111111100001"},
    };
    for (const auto& c : cases) {
        auto s = new_vad_session(16000, program_config);
        ASSERT_TRUE(s);
        ASSERT_EQ(c.raw.size(), c.want.size()) << c.name;
        std::string got;
        for (char r : c.raw) got += smooth_decision(*s, r == 'S') ? '1' : '0';
        EXPECT_EQ(got, c.want) << c.name;
    }
}

}  // namespace
}  // namespace corvane::vad

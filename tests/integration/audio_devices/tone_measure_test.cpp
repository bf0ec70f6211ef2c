// The tone measure that the device tests rely on: what a loaded machine legitimately does to a
// captured tone (a late frame of system audio sent as silence, a playback underrun, one LSB of
// noise) must not read as a wrong frequency, and a wrong rate still must.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "pulse_test_support.hpp"

namespace corvane::testing {
namespace {

std::vector<float> tone(double frequency, double rate, double seconds) {
    std::vector<float> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return out;
}

// One LSB of 16-bit noise over [from, to): what the silent stretches of a real capture hold.
void noise(std::vector<float>& s, std::size_t from, std::size_t to, std::minstd_rand& rng) {
    for (std::size_t i = from; i < to && i < s.size(); ++i) s[i] = static_cast<float>(static_cast<int>(rng() % 3) - 1) / 32768.0F;
}

TEST(ToneMeasure, GapsInTheToneChangeNeitherItsFrequencyNorItsLevel) {
    std::minstd_rand rng(7);
    auto s = tone(1000.0, 16000.0, 3.0);
    std::vector<float> lead(8000);
    noise(lead, 0, lead.size(), rng);
    s.insert(s.begin(), lead.begin(), lead.end());
    noise(s, 8000 + 16000, 8000 + 17600, rng);  // a whole frame sent as silence
    noise(s, 8000 + 27777, 8000 + 28500, rng);  // an underrun that starts mid-block
    const auto m = measure_tone(s, 16000.0, 2.0);
    ASSERT_TRUE(m.found);
    EXPECT_NEAR(m.frequency, 1000.0, 2.0);
    EXPECT_NEAR(m.rms, 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_GE(m.gaps, 2);
}

TEST(ToneMeasure, AToneAtTheWrongRateReadsAsItsWrongFrequency) {
    // 48 kHz samples read as if they were 44.1 kHz: the tone comes out 9 % high.
    const auto m = measure_tone(tone(1000.0 * 48000.0 / 44100.0, 16000.0, 3.0), 16000.0, 2.0);
    ASSERT_TRUE(m.found);
    EXPECT_NEAR(m.frequency, 1088.4, 2.0);
}

TEST(ToneMeasure, TooLittleToneIsNotFound) {
    std::minstd_rand rng(3);
    std::vector<float> s(32000);
    noise(s, 0, s.size(), rng);
    EXPECT_FALSE(measure_tone(s, 16000.0, 1.0).found);
    EXPECT_FALSE(measure_tone(tone(1000.0, 16000.0, 1.0), 16000.0, 1.0).found);
}

}  // namespace
}  // namespace corvane::testing

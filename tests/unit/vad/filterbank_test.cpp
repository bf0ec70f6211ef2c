#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vad/filterbank.hpp"
#include "vad/simd.hpp"

namespace corvane::vad {
namespace {

TEST(HannWindow, IsPeriodic) {
    const auto w = hann_window(512);
    ASSERT_EQ(w.size(), 512U);
    EXPECT_EQ(w[0], 0.0F);
    EXPECT_FLOAT_EQ(w[256], 1.0F);
    EXPECT_GT(w[511], 0.0F);
    EXPECT_FLOAT_EQ(w[1], w[511]);  // periodic: symmetric about n/2, not about (n-1)/2
}

TEST(Filterbank, RatesAndRefusal) {
    const auto fb8 = new_filterbank(8000);
    ASSERT_TRUE(fb8);
    EXPECT_EQ(fb8->n, 256U);
    const auto fb16 = new_filterbank(16000);
    ASSERT_TRUE(fb16);
    EXPECT_EQ(fb16->n, 512U);
    for (std::uint32_t rate : {0U, 11025U, 44100U, 48000U}) {
        const auto fb = new_filterbank(rate);
        ASSERT_FALSE(fb) << rate;
        EXPECT_EQ(fb.error(), VadError(UnsupportedSampleRate{rate}));
    }
}

// One bin is 31.25 Hz at both rates, so a tone lands in the same band either way.
TEST(Filterbank, SameBinsAtBothRates) {
    struct Case {
        float hz;
        std::size_t band;
    };
    for (std::uint32_t rate : {8000U, 16000U}) {
        auto fb = new_filterbank(rate);
        ASSERT_TRUE(fb);
        auto buffers = allocate_frame_buffers(*fb);
        for (const auto c : {Case{140.0F, 0}, Case{500.0F, 2}, Case{800.0F, 3}, Case{2000.0F, 5}, Case{3700.0F, 7}}) {
            std::vector<float> frame(fb->n);
            for (std::size_t i = 0; i < frame.size(); ++i) {
                frame[i] = 0.5F * std::sin(2.0F * std::numbers::pi_v<float> * c.hz * static_cast<float>(i) /
                                           static_cast<float>(rate));
            }
            frame_features(*fb, frame, buffers);
            const auto e = band_log_energies({buffers.spectrum.get(), fb->n / 2 + 1});
            const auto loudest = static_cast<std::size_t>(std::max_element(e.begin(), e.end()) - e.begin());
            EXPECT_EQ(loudest, c.band) << rate << " Hz rate, tone " << c.hz;
        }
    }
}

TEST(BandLogEnergies, SumsTheBandsBins) {
    std::vector<fftwf_complex> spectrum(257);
    for (auto& bin : spectrum) bin[0] = bin[1] = 0.0F;
    spectrum[3][0] = 3.0F;    // band 0: 9
    spectrum[5][1] = 4.0F;    // band 0: +16
    spectrum[2][0] = 100.0F;  // below the bands: ignored
    spectrum[128][0] = 100.0F;  // above: ignored
    spectrum[127][0] = 1.0F;  // band 7
    const auto e = band_log_energies(spectrum);
    EXPECT_FLOAT_EQ(e[0], std::log(25.0F + 1e-10F));
    EXPECT_FLOAT_EQ(e[7], std::log(1.0F + 1e-10F));
    EXPECT_FLOAT_EQ(e[3], std::log(1e-10F));
}

}  // namespace
}  // namespace corvane::vad

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/dsp/denoiser.hpp"
#include "speech_like.hpp"

namespace corvane::audio {
namespace {

using testing::speech_like;
using testing::white_noise;

std::vector<float> denoise_all(Denoiser& d, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (std::size_t at = 0; at + denoise_frame_len <= in.size(); at += denoise_frame_len) {
        d.process_frame(std::span<const float, denoise_frame_len>(in.data() + at, denoise_frame_len),
                        std::span<float, denoise_frame_len>(out.data() + at, denoise_frame_len));
    }
    return out;
}

// Signal-to-noise ratio of `y` against the clean signal, at the best lag up to 20 ms: the
// least-squares gain times the clean signal is the signal, everything else is noise.
double snr_db(const std::vector<float>& clean, const std::vector<float>& y, std::size_t from, std::size_t to) {
    double best = -1e9;
    for (std::size_t lag = 0; lag <= 960; lag += 1) {
        double ss = 0, sy = 0, yy = 0;
        for (std::size_t i = from; i < to; ++i) {
            ss += static_cast<double>(clean[i]) * static_cast<double>(clean[i]);
            sy += static_cast<double>(clean[i]) * static_cast<double>(y[i + lag]);
            yy += static_cast<double>(y[i + lag]) * static_cast<double>(y[i + lag]);
        }
        const double g = sy / ss;
        const double noise = yy - 2 * g * sy + g * g * ss;
        best = std::max(best, 10.0 * std::log10(g * g * ss / noise));
    }
    return best;
}

TEST(RnnoiseDenoiser, ImprovesSignalToNoiseRatio) {
    const std::size_t n = 48000 * 3;
    const auto speech = speech_like(n, 48000.0, 12000.0);
    const auto noise = white_noise(n, 1500.0, 7);
    std::vector<float> noisy(n);
    for (std::size_t i = 0; i < n; ++i) noisy[i] = speech[i] + noise[i];

    auto d = make_rnnoise_denoiser();
    ASSERT_TRUE(d) << fmt::format("{:#}", d.error());
    const auto cleaned = denoise_all(**d, noisy);
    // The first second lets the suppressor settle.
    const double before = snr_db(speech, noisy, 48000, 96000);
    const double after = snr_db(speech, cleaned, 48000, 96000);
    EXPECT_LT(before, 4.0);
    EXPECT_GT(after, before + 6.0) << "before " << before << " dB, after " << after << " dB";
}

// Instances share nothing: interleaving two of them, also on two threads, gives each the output
// it has alone.
TEST(RnnoiseDenoiser, InstancesAreIndependent) {
    const std::size_t n = 480 * 50;
    const auto a_in = white_noise(n, 3000.0, 1);
    const auto b_in = speech_like(n, 48000.0, 8000.0);

    auto solo = make_rnnoise_denoiser();
    ASSERT_TRUE(solo);
    const auto a_alone = denoise_all(**solo, a_in);

    auto a = make_rnnoise_denoiser();
    auto b = make_rnnoise_denoiser();
    ASSERT_TRUE(a && b);
    std::vector<float> a_out(n), b_out(n);
    for (std::size_t at = 0; at < n; at += denoise_frame_len) {
        (*a)->process_frame(std::span<const float, 480>(a_in.data() + at, 480), std::span<float, 480>(a_out.data() + at, 480));
        (*b)->process_frame(std::span<const float, 480>(b_in.data() + at, 480), std::span<float, 480>(b_out.data() + at, 480));
    }
    EXPECT_EQ(a_out, a_alone);

    std::vector<float> t1, t2;
    std::thread th1([&] {
        auto d = make_rnnoise_denoiser();
        if (d) t1 = denoise_all(**d, a_in);
    });
    std::thread th2([&] {
        auto d = make_rnnoise_denoiser();
        if (d) t2 = denoise_all(**d, a_in);
    });
    th1.join();
    th2.join();
    EXPECT_EQ(t1, a_alone);
    EXPECT_EQ(t2, a_alone);
}

}  // namespace
}  // namespace corvane::audio

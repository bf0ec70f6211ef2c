#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/dsp/resampler.hpp"
#include "signal_fit.hpp"

namespace corvane::audio {
namespace {

using testing::db;
using testing::fit_sine;
using testing::rms;
using testing::sine;

struct Direction {
    double in_rate;
    double out_rate;
    std::size_t chunk;
};

std::vector<float> run(SincResampler& r, const std::vector<float>& in, std::vector<std::size_t>* counts = nullptr) {
    std::vector<float> out;
    const std::size_t c = r.chunk_size();
    for (std::size_t at = 0; at + c <= in.size(); at += c) {
        auto o = r.process(std::span<const float>(in.data() + at, c));
        EXPECT_TRUE(o);
        if (!o) break;
        if (counts != nullptr) counts->push_back(o->size());
        out.insert(out.end(), o->begin(), o->end());
    }
    return out;
}

TEST(SincResampler, RefusesBadSettings) {
    EXPECT_FALSE(SincResampler::create(0.0, 1600));
    EXPECT_FALSE(SincResampler::create(-3.0, 1600));
    EXPECT_FALSE(SincResampler::create(std::nan(""), 1600));
    EXPECT_FALSE(SincResampler::create(3.0, 0));
}

TEST(SincResampler, WrongChunkIsRefusedAndChangesNothing) {
    auto a = SincResampler::create(3.0, 1600);
    auto b = SincResampler::create(3.0, 1600);
    ASSERT_TRUE(a && b);
    const auto in = sine(3200, 440.0, 16000.0, 0.5);
    const auto short_chunk = std::span<const float>(in.data(), 1599);
    const auto r = a->process(short_chunk);
    ASSERT_FALSE(r);
    EXPECT_EQ(fmt::format("{}", r.error()), "resampler chunk must be 1600 samples, got 1599");
    EXPECT_FALSE(a->process(in));  // 3200
    EXPECT_EQ(run(*a, in), run(*b, in));
}

// Output counts: exactly ceil(total input * ratio) after every call, so fixed ratios give the
// same count every call.
TEST(SincResampler, OutputCountsPerCall) {
    struct Case {
        double ratio;
        std::size_t chunk;
        std::size_t each;  // 0: varies, check the running total
    };
    const Case cases[] = {
        {3.0, 1600, 4800},                // 16 kHz -> 48 kHz, processor
        {1.0 / 3.0, 4800, 1600},          // 48 kHz -> 16 kHz, processor
        {16000.0 / 48000.0, 960, 320},    // 48 kHz microphone
        {16000.0 / 44100.0, 882, 320},    // 44.1 kHz microphone
        {16000.0 / 22050.0, 441, 320},
        {16000.0 / 8000.0, 160, 320},
        {16000.0 / 44056.0, 881, 0},      // not a round ratio
        {16000.0 / 11025.0, 220, 0},
    };
    for (const auto& c : cases) {
        auto r = SincResampler::create(c.ratio, c.chunk);
        ASSERT_TRUE(r);
        const std::vector<float> in(c.chunk * 60, 0.25F);
        std::vector<std::size_t> counts;
        (void)run(*r, in, &counts);
        ASSERT_EQ(counts.size(), 60U);
        std::size_t total = 0;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            total += counts[k];
            if (c.each != 0) {
                EXPECT_EQ(counts[k], c.each) << c.ratio << " call " << k;
            }
            const double want = std::ceil(static_cast<double>((k + 1) * c.chunk) * c.ratio - 1e-9);
            EXPECT_EQ(static_cast<double>(total), want) << c.ratio << " call " << k;
            EXPECT_LE(counts[k], r->max_output_len());
        }
    }
}

// The output stands 64 input samples behind the input: an impulse at input sample i comes out
// at output sample (i + 64) * ratio.
TEST(SincResampler, DelayIsHalfTheFilter) {
    struct Case {
        double ratio;
        std::size_t chunk;
        std::size_t impulse_at;
        std::size_t peak_at;
    };
    const Case cases[] = {
        {3.0, 1600, 1000, (1000 + 64) * 3},
        {3.0, 1600, 1580, (1580 + 64) * 3},  // the filter straddles two calls
        {1.0 / 3.0, 4800, 3000 - 64, 1000},
        {1.0 / 3.0, 4800, 4736, 1600},  // first output of the second call
    };
    for (const auto& c : cases) {
        auto r = SincResampler::create(c.ratio, c.chunk);
        ASSERT_TRUE(r);
        std::vector<float> in(c.chunk * 3, 0.0F);
        in[c.impulse_at] = 1.0F;
        const auto out = run(*r, in);
        const auto peak = static_cast<std::size_t>(std::max_element(out.begin(), out.end()) - out.begin());
        EXPECT_EQ(peak, c.peak_at) << c.ratio << " impulse " << c.impulse_at;
        EXPECT_DOUBLE_EQ(r->delay_output_samples(), 64.0 * c.ratio);
    }
    // A constant passes with unit gain once the filter is full.
    auto r = SincResampler::create(3.0, 1600);
    ASSERT_TRUE(r);
    const auto out = run(*r, std::vector<float>(3200, 0.5F));
    for (std::size_t i = 400; i < out.size(); ++i) ASSERT_NEAR(out[i], 0.5F, 1e-5F) << i;
}

// A passband sine keeps its amplitude (within 0.1 dB) and its frequency: the fitted sine at the
// input frequency explains the output to better than -60 dB (images and aliases included).
TEST(SincResampler, PassbandKeepsAmplitudeAndFrequency) {
    // 44056 Hz (a drifting device) has no short fraction: its phases are interpolated per output.
    const Direction dirs[] = {{16000, 48000, 1600}, {48000, 16000, 4800}, {44100, 16000, 882},
                              {48000, 16000, 960},  {44056, 16000, 881}};
    for (const auto& d : dirs) {
        for (double hz : {300.0, 1000.0, 3000.0, 5000.0}) {
            auto r = SincResampler::create(d.out_rate / d.in_rate, d.chunk);
            ASSERT_TRUE(r);
            const std::size_t chunks = static_cast<std::size_t>(d.in_rate / static_cast<double>(d.chunk)) + 1;
            const auto out = run(*r, sine(chunks * d.chunk, hz, d.in_rate, 0.5));
            const std::span<const float> steady(out.data() + out.size() / 4, out.size() / 2);
            const auto fit = fit_sine(steady, hz, d.out_rate);
            EXPECT_NEAR(db(fit.amplitude / 0.5), 0.0, 0.1) << d.in_rate << "->" << d.out_rate << " " << hz << " Hz";
            EXPECT_LT(db(fit.residual_rms / (0.5 / std::sqrt(2.0))), -60.0)
                << d.in_rate << "->" << d.out_rate << " " << hz << " Hz";
        }
    }
}

// A tone above the new Nyquist frequency (beyond the filter's transition band) is attenuated by
// at least 60 dB.
TEST(SincResampler, StopBandToneIsAttenuated) {
    const Direction dirs[] = {{48000, 16000, 4800}, {44100, 16000, 882}, {44056, 16000, 881}};
    for (const auto& d : dirs) {
        for (double hz : {10000.0, 12000.0, 15000.0, 19000.0, 21500.0}) {
            auto r = SincResampler::create(d.out_rate / d.in_rate, d.chunk);
            ASSERT_TRUE(r);
            const std::size_t chunks = static_cast<std::size_t>(d.in_rate / static_cast<double>(d.chunk) / 2.0) + 1;
            const auto out = run(*r, sine(chunks * d.chunk, hz, d.in_rate, 0.5));
            const std::span<const float> steady(out.data() + out.size() / 4, out.size() / 2);
            EXPECT_LT(db(rms(steady) / (0.5 / std::sqrt(2.0))), -60.0) << d.in_rate << "->16000 " << hz << " Hz";
        }
    }
}

}  // namespace
}  // namespace corvane::audio

#include "vad/simd.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vad/filterbank.hpp"

namespace corvane::vad {

void apply_window(std::span<float> frame, std::span<const float> window) {
    if (frame.size() != window.size() || frame.size() % 16 != 0) {
        std::fputs("FFT processing failed\n", stderr);
        std::abort();
    }
    float* f = frame.data();
    const float* w = window.data();
    for (std::size_t i = 0; i < frame.size(); i += 16) {
        (F32x4::load(f + i) * F32x4::load(w + i)).store(f + i);
        (F32x4::load(f + i + 4) * F32x4::load(w + i + 4)).store(f + i + 4);
        (F32x4::load(f + i + 8) * F32x4::load(w + i + 8)).store(f + i + 8);
        (F32x4::load(f + i + 12) * F32x4::load(w + i + 12)).store(f + i + 12);
    }
}

Bands band_log_energies(std::span<const fftwf_complex> spectrum) {
    std::array<float, analysed_bins> power{};
    for (std::size_t k = 0; k < analysed_bins; ++k) {
        const float re = spectrum[k][0];
        const float im = spectrum[k][1];
        power[k] = re * re + im * im;
    }
    Bands e{};
    for (std::size_t b = 0; b < band_count; ++b) {
        float sum = 0.0F;
        for (std::size_t k = band_bins[b].start; k < band_bins[b].end; ++k) sum += power[k];
        e[b] = std::log(sum + energy_floor);
    }
    return e;
}

namespace {

struct Halves {
    F32x4 lo;
    F32x4 hi;
};

Halves load(const Bands& b) { return {F32x4::load(b.data()), F32x4::load(b.data() + 4)}; }

}  // namespace

float first_frame_score(const Bands& x) {
    const auto xv = load(x);
    const auto w0 = load(weights_energy);
    const float lo = (w0.lo * xv.lo).sum_in_order();
    const float hi = (w0.hi * xv.hi).sum_in_order();
    return (lo + hi) + classifier_bias;
}

float frame_score(const Bands& x, const Bands& noise_mean, const Bands& prev_features, const Bands& prev_delta,
                  Bands& delta) {
    const auto xv = load(x);
    const auto nm = load(noise_mean);
    const auto pf = load(prev_features);
    const auto pd = load(prev_delta);
    const auto w0 = load(weights_energy);
    const auto w1 = load(weights_noise_dev);
    const auto w2 = load(weights_delta);
    const auto w3 = load(weights_delta2);

    const auto lanes = [&](F32x4 xs, F32x4 nms, F32x4 pfs, F32x4 pds, F32x4 a0, F32x4 a1, F32x4 a2, F32x4 a3,
                           float* delta_out) {
        const F32x4 d = xs - pfs;
        const F32x4 d2 = d - pds;
        d.store(delta_out);
        return (((a1 * (xs - nms)) + (a0 * xs)) + (a2 * d)) + (a3 * d2);
    };
    const F32x4 lo = lanes(xv.lo, nm.lo, pf.lo, pd.lo, w0.lo, w1.lo, w2.lo, w3.lo, delta.data());
    const F32x4 hi = lanes(xv.hi, nm.hi, pf.hi, pd.hi, w0.hi, w1.hi, w2.hi, w3.hi, delta.data() + 4);
    return (lo.sum_in_order() + hi.sum_in_order()) + classifier_bias;
}

void adapt_noise_mean(Bands& noise_mean, const Bands& x) {
    const auto rate = F32x4::splat(noise_adaptation_rate);
    for (std::size_t h = 0; h < 8; h += 4) {
        const F32x4 nm = F32x4::load(noise_mean.data() + h);
        const F32x4 xs = F32x4::load(x.data() + h);
        (nm + (xs - nm) * rate).store(noise_mean.data() + h);
    }
}

}  // namespace corvane::vad

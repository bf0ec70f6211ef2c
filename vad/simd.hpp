#pragma once
// The detector's inner loops on four single-precision lanes: windowing, spectral power and the
// linear classifier. Lane arithmetic never reorders a sum: every total is added in the order the
// classifier defines, so the result matches a plain scalar evaluation bit for bit.

#include <array>
#include <cstddef>
#include <span>

#include <fftw3.h>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace corvane::vad {

using Bands = std::array<float, 8>;

// Classifier weights, feature order band 0 to band 7.
inline constexpr Bands weights_energy = {0.0156203397F, 0.202783033F, 0.0926901773F, -0.150917962F,
                                         -0.0190199092F, 0.0749356672F, -0.0849206671F, 0.289203554F};
inline constexpr Bands weights_noise_dev = {0.174633235F, 0.543774188F, 0.211946487F, -0.000538259977F,
                                            0.107919179F, -0.1406406460F, 0.336792976F, 0.152284607F};
inline constexpr Bands weights_delta = {-0.187908858F, -0.738693833F, -0.302693367F, 0.155774727F,
                                        -0.0728847533F, 0.0590467192F, -0.210981533F, -0.363977492F};
inline constexpr Bands weights_delta2 = {0.0859691203F, 0.321316898F, 0.139114007F, -0.0236387607F,
                                         0.0466100201F, -0.000538019987F, 0.102793813F, 0.121897154F};
inline constexpr float classifier_bias = -0.504822850F;  // bits 0xBF013C12
inline constexpr float noise_adaptation_rate = 0.01F;
inline constexpr float energy_floor = 1e-10F;

// Four float lanes.
struct F32x4 {
#if defined(__SSE2__)
    __m128 v;
    static F32x4 load(const float* p) { return {_mm_loadu_ps(p)}; }
    static F32x4 splat(float x) { return {_mm_set1_ps(x)}; }
    void store(float* p) const { _mm_storeu_ps(p, v); }
    friend F32x4 operator+(F32x4 a, F32x4 b) { return {_mm_add_ps(a.v, b.v)}; }
    friend F32x4 operator-(F32x4 a, F32x4 b) { return {_mm_sub_ps(a.v, b.v)}; }
    friend F32x4 operator*(F32x4 a, F32x4 b) { return {_mm_mul_ps(a.v, b.v)}; }
#else
    std::array<float, 4> v;
    static F32x4 load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
    static F32x4 splat(float x) { return {{x, x, x, x}}; }
    void store(float* p) const {
        for (std::size_t i = 0; i < 4; ++i) p[i] = v[i];
    }
    friend F32x4 operator+(F32x4 a, F32x4 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
    friend F32x4 operator-(F32x4 a, F32x4 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}}; }
    friend F32x4 operator*(F32x4 a, F32x4 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
#endif
    // ((l0 + l1) + l2) + l3
    [[nodiscard]] float sum_in_order() const {
        alignas(16) float l[4];
        store(l);
        return ((l[0] + l[1]) + l[2]) + l[3];
    }
};

// frame[i] *= window[i], sixteen samples at a time; both lengths must be equal multiples of 16.
void apply_window(std::span<float> frame, std::span<const float> window);

// E[b] = ln(sum of re^2 + im^2 over the band's bins, in increasing order, + 1e-10).
// `spectrum` must hold at least 128 bins.
[[nodiscard]] Bands band_log_energies(std::span<const fftwf_complex> spectrum);

// The first frame has no history: (sum of W0*x over bands 0-3) + (same over 4-7) + bias.
[[nodiscard]] float first_frame_score(const Bands& x);

// Later frames: a_k = ((W1*(x - noise_mean) + W0*x) + W2*delta) + W3*delta2 with
// delta = x - prev_features and delta2 = delta - prev_delta; the score is
// (a0 + a1 + a2 + a3) + (a4 + a5 + a6 + a7) + bias. Writes delta.
[[nodiscard]] float frame_score(const Bands& x, const Bands& noise_mean, const Bands& prev_features,
                                const Bands& prev_delta, Bands& delta);

// noise_mean += (x - noise_mean) * 0.01 on every band.
void adapt_noise_mean(Bands& noise_mean, const Bands& x);

}  // namespace corvane::vad

#include "audio/dsp/resampler.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace corvane::audio {

namespace {

constexpr std::size_t taps = SincSettings::sinc_len;
constexpr std::size_t phases = SincSettings::oversampling;

struct Fraction {
    std::uint64_t num;
    std::uint64_t den;
};

// Best rational approximation with both terms at most `limit` (continued fractions). Device
// rates are integers, so real ratios come out exact (3/1, 1/3, 160/441).
Fraction approximate(double x, std::uint64_t limit) {
    std::uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double v = x;
    for (int i = 0; i < 64; ++i) {
        const double a_floor = std::floor(v);
        if (a_floor > static_cast<double>(limit)) break;
        const auto a = static_cast<std::uint64_t>(a_floor);
        const std::uint64_t p2 = a * p1 + p0;
        const std::uint64_t q2 = a * q1 + q0;
        if (p2 > limit || q2 > limit) break;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double rest = v - a_floor;
        if (rest < 1e-12) break;
        v = 1.0 / rest;
    }
    return {p1, q1};
}

double windowed_sinc(double x, double cutoff) {
    // x in input samples, the filter spanning [-taps/2, taps/2].
    const double half = static_cast<double>(taps) / 2.0;
    const double t = (x + half) / static_cast<double>(taps);
    const auto& c = SincSettings::window_coefficients;
    const double two_pi_t = 2.0 * std::numbers::pi * t;
    const double bh = c[0] - c[1] * std::cos(two_pi_t) + c[2] * std::cos(2.0 * two_pi_t) - c[3] * std::cos(3.0 * two_pi_t);
    const double arg = std::numbers::pi * cutoff * x;
    const double sinc = arg == 0.0 ? 1.0 : std::sin(arg) / arg;
    return bh * bh * cutoff * sinc;
}

std::vector<float> make_phases(double cutoff) {
    // Row s serves outputs at input time t with fraction s/phases; the output stands taps/2
    // samples late, so tap k, which weighs input sample floor(t) - (taps - 1) + k, is the filter
    // at s/phases + (taps/2 - 1) - k. Row `phases` is row 0 shifted by one sample.
    std::vector<float> table((phases + 1) * taps);
    for (std::size_t s = 0; s <= phases; ++s) {
        std::vector<double> row(taps);
        double sum = 0.0;
        for (std::size_t k = 0; k < taps; ++k) {
            const double x = static_cast<double>(s) / static_cast<double>(phases) +
                             static_cast<double>(taps / 2 - 1) - static_cast<double>(k);
            row[k] = windowed_sinc(x, cutoff);
            sum += row[k];
        }
        // Unity gain at DC for every phase.
        for (std::size_t k = 0; k < taps; ++k) table[s * taps + k] = static_cast<float>(row[k] / sum);
    }
    return table;
}

float dot(const float* x, const float* a) {
#if defined(__SSE2__)
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (std::size_t k = 0; k < taps; k += 16) {
        s0 = _mm_add_ps(s0, _mm_mul_ps(_mm_loadu_ps(x + k), _mm_loadu_ps(a + k)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(_mm_loadu_ps(x + k + 4), _mm_loadu_ps(a + k + 4)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(_mm_loadu_ps(x + k + 8), _mm_loadu_ps(a + k + 8)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(_mm_loadu_ps(x + k + 12), _mm_loadu_ps(a + k + 12)));
    }
    alignas(16) float l[4];
    _mm_store_ps(l, _mm_add_ps(_mm_add_ps(s0, s1), _mm_add_ps(s2, s3)));
    return (l[0] + l[1]) + (l[2] + l[3]);
#else
    float s = 0.0F;
    for (std::size_t k = 0; k < taps; ++k) s += x[k] * a[k];
    return s;
#endif
}

// Two dot products over the same input: with phase a and with phase b.
void dot2(const float* x, const float* a, const float* b, float& out_a, float& out_b) {
#if defined(__SSE2__)
    __m128 sa0 = _mm_setzero_ps(), sa1 = _mm_setzero_ps(), sb0 = _mm_setzero_ps(), sb1 = _mm_setzero_ps();
    for (std::size_t k = 0; k < taps; k += 8) {
        const __m128 x0 = _mm_loadu_ps(x + k);
        const __m128 x1 = _mm_loadu_ps(x + k + 4);
        sa0 = _mm_add_ps(sa0, _mm_mul_ps(x0, _mm_loadu_ps(a + k)));
        sa1 = _mm_add_ps(sa1, _mm_mul_ps(x1, _mm_loadu_ps(a + k + 4)));
        sb0 = _mm_add_ps(sb0, _mm_mul_ps(x0, _mm_loadu_ps(b + k)));
        sb1 = _mm_add_ps(sb1, _mm_mul_ps(x1, _mm_loadu_ps(b + k + 4)));
    }
    alignas(16) float la[4], lb[4];
    _mm_store_ps(la, _mm_add_ps(sa0, sa1));
    _mm_store_ps(lb, _mm_add_ps(sb0, sb1));
    out_a = (la[0] + la[1]) + (la[2] + la[3]);
    out_b = (lb[0] + lb[1]) + (lb[2] + lb[3]);
#else
    float sa = 0.0F, sb = 0.0F;
    for (std::size_t k = 0; k < taps; ++k) {
        sa += x[k] * a[k];
        sb += x[k] * b[k];
    }
    out_a = sa;
    out_b = sb;
#endif
}

}  // namespace

Result<SincResampler> SincResampler::create(double ratio, std::size_t chunk_size) {
    if (!std::isfinite(ratio) || ratio <= 0.0) return fail("invalid resampling ratio {}", ratio);
    if (chunk_size == 0) return fail("invalid resampler chunk size 0");
    constexpr std::uint64_t limit = 1U << 20;
    const Fraction f = approximate(ratio, limit);
    if (f.num == 0 || f.den == 0) return fail("invalid resampling ratio {}", ratio);

    SincResampler r;
    r.ratio_ = ratio;
    r.chunk_ = chunk_size;
    r.num_ = f.num;
    r.den_ = f.den;
    const double cutoff = ratio >= 1.0 ? SincSettings::cutoff : SincSettings::cutoff * ratio;
    r.phases_ = make_phases(cutoff);
    // Interpolating the coefficients is the same as interpolating the two phases' outputs.
    constexpr std::uint64_t max_blended_rows = 512;
    if (f.num <= max_blended_rows) {
        r.blended_.resize(static_cast<std::size_t>(f.num) * taps);
        for (std::uint64_t rem = 0; rem < f.num; ++rem) {
            const std::uint64_t scaled = rem * phases;
            const auto s = static_cast<std::size_t>(scaled / f.num);
            const double w = static_cast<double>(scaled % f.num) / static_cast<double>(f.num);
            for (std::size_t k = 0; k < taps; ++k) {
                const double a = r.phases_[s * taps + k];
                const double b = r.phases_[(s + 1) * taps + k];
                r.blended_[static_cast<std::size_t>(rem) * taps + k] = static_cast<float>(a + (b - a) * w);
            }
        }
    }
    r.buffer_.assign(taps + chunk_size, 0.0F);
    // ceil(chunk * num / den) + 1 covers every call.
    r.out_.assign(static_cast<std::size_t>((chunk_size * f.num + f.den - 1) / f.den) + 1, 0.0F);
    return r;
}

Result<std::span<const float>> SincResampler::process(std::span<const float> chunk) {
    if (chunk.size() != chunk_) return fail("resampler chunk must be {} samples, got {}", chunk_, chunk.size());
    std::copy(chunk.begin(), chunk.end(), buffer_.begin() + static_cast<std::ptrdiff_t>(taps));

    const std::uint64_t step_int = den_ / num_;
    const std::uint64_t step_rem = den_ % num_;
    std::size_t n = 0;
    while (pos_int_ < chunk_) {
        // Taps cover input samples pos_int_ - (taps - 1) ... pos_int_ of this chunk.
        const float* x = buffer_.data() + pos_int_ + 1;
        if (!blended_.empty()) {
            out_[n++] = dot(x, blended_.data() + static_cast<std::size_t>(pos_rem_) * taps);
        } else {
            const std::uint64_t scaled = pos_rem_ * phases;
            const auto s = static_cast<std::size_t>(scaled / num_);
            const float w = static_cast<float>(static_cast<double>(scaled % num_) / static_cast<double>(num_));
            float ya = 0.0F, yb = 0.0F;
            dot2(x, phases_.data() + s * taps, phases_.data() + (s + 1) * taps, ya, yb);
            out_[n++] = ya + (yb - ya) * w;
        }

        pos_int_ += step_int;
        pos_rem_ += step_rem;
        if (pos_rem_ >= num_) {
            pos_rem_ -= num_;
            pos_int_ += 1;
        }
    }
    pos_int_ -= chunk_;
    std::copy(buffer_.end() - static_cast<std::ptrdiff_t>(taps), buffer_.end(), buffer_.begin());
    return std::span<const float>(out_.data(), n);
}

}  // namespace corvane::audio

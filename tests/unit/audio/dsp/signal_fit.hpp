#pragma once
// Test helpers: sine generation and a least-squares fit of a sine of known frequency.

#include <cmath>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace corvane::audio::testing {

inline std::vector<float> sine(std::size_t n, double hz, double rate, double amplitude, std::size_t offset = 0) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i + offset) / rate));
    }
    return s;
}

struct SineFit {
    double amplitude = 0.0;
    double residual_rms = 0.0;  // what the fitted sine does not explain
};

// Fits a*sin + b*cos at `hz` to the samples.
inline SineFit fit_sine(std::span<const float> y, double hz, double rate) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double s = std::sin(w * static_cast<double>(i));
        const double c = std::cos(w * static_cast<double>(i));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += static_cast<double>(y[i]) * s;
        yc += static_cast<double>(y[i]) * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double res = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double e = static_cast<double>(y[i]) - (a * std::sin(w * static_cast<double>(i)) + b * std::cos(w * static_cast<double>(i)));
        res += e * e;
    }
    return {std::hypot(a, b), std::sqrt(res / static_cast<double>(y.size()))};
}

inline double rms(std::span<const float> y) {
    double s = 0;
    for (float v : y) s += static_cast<double>(v) * static_cast<double>(v);
    return std::sqrt(s / static_cast<double>(y.size()));
}

inline double db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace corvane::audio::testing

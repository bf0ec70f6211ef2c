#pragma once
// A speech-like test signal: a voiced source with a wandering pitch through three formant
// resonators, spoken in syllables with short pauses; and white noise to bury it in.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvane::audio::testing {

inline std::vector<float> speech_like(std::size_t n, double rate, double peak) {
    std::vector<float> out(n);
    struct Resonator {
        double a1, a2, gain, y1 = 0, y2 = 0;
        double step(double x) {
            const double y = gain * x - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    const auto resonator = [&](double hz, double bandwidth) {
        const double r = std::exp(-std::numbers::pi * bandwidth / rate);
        const double theta = 2.0 * std::numbers::pi * hz / rate;
        return Resonator{-2.0 * r * std::cos(theta), r * r, 1.0 - r};
    };
    Resonator f1 = resonator(700, 130), f2 = resonator(1220, 70), f3 = resonator(2600, 160);
    double phase = 0.0;
    double max_abs = 1e-9;
    std::vector<double> raw(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f0 = 130.0 + 25.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t) + 10.0 * std::sin(2.0 * std::numbers::pi * 5.1 * t);
        phase += f0 / rate;
        double pulse = 0.0;
        if (phase >= 1.0) {
            phase -= 1.0;
            pulse = 1.0;
        }
        // Syllables of about 200 ms, with a pause after every third.
        const double syllable = std::fmod(t, 0.8);
        const double envelope = syllable < 0.6 ? std::pow(std::sin(std::numbers::pi * std::fmod(syllable, 0.2) / 0.2), 2.0) : 0.0;
        raw[i] = envelope * (f1.step(pulse) + 0.6 * f2.step(pulse) + 0.3 * f3.step(pulse));
        max_abs = std::max(max_abs, std::abs(raw[i]));
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<float>(raw[i] / max_abs * peak);
    return out;
}

inline std::vector<float> white_noise(std::size_t n, double rms, std::uint32_t seed) {
    std::vector<float> out(n);
    for (auto& v : out) {
        // Sum of four uniforms: near-Gaussian, unit variance after scaling.
        double s = 0.0;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1664525U + 1013904223U;
            s += static_cast<double>(seed) / 4294967296.0 - 0.5;
        }
        v = static_cast<float>(s * std::sqrt(3.0) * rms);
    }
    return out;
}

}  // namespace corvane::audio::testing

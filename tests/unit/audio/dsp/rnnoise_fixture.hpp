#pragma once
// The RNNoise equality fixture: two seconds of speech-like signal with noise at 48 kHz, in the
// 16-bit range, and what the reference route made of it. The input is stored as 16-bit integers
// (exact as floats, so nothing depends on how the signal was synthesised), the output as floats.
// Layout, little-endian: "CRNF", sample count (u32), input (i16 each), output (f32 each).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "speech_like.hpp"

namespace corvane::audio::testing {

struct RnnoiseFixture {
    std::vector<float> input;
    std::vector<float> output;
};

inline constexpr std::array<char, 4> rnnoise_fixture_magic{'C', 'R', 'N', 'F'};

// The fixture's input: speech at a loud talking level under steady noise, whole 10 ms frames.
inline std::vector<float> rnnoise_fixture_input() {
    const std::size_t n = 48000 * 2;
    const auto speech = speech_like(n, 48000.0, 12000.0);
    const auto noise = white_noise(n, 1500.0, 29);
    std::vector<float> in(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = std::clamp(std::round(speech[i] + noise[i]), -32768.0F, 32767.0F);
    return in;
}

inline bool write_rnnoise_fixture(const std::string& path, const RnnoiseFixture& f) {
    std::ofstream out(path, std::ios::binary);
    const auto n = static_cast<std::uint32_t>(f.input.size());
    out.write(rnnoise_fixture_magic.data(), rnnoise_fixture_magic.size());
    out.write(reinterpret_cast<const char*>(&n), sizeof n);
    for (const float v : f.input) {
        const auto s = static_cast<std::int16_t>(v);
        out.write(reinterpret_cast<const char*>(&s), sizeof s);
    }
    out.write(reinterpret_cast<const char*>(f.output.data()), static_cast<std::streamsize>(f.output.size() * sizeof(float)));
    return static_cast<bool>(out);
}

inline std::optional<RnnoiseFixture> read_rnnoise_fixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::uint32_t n = 0;
    if (bytes.size() < 8 || !std::equal(rnnoise_fixture_magic.begin(), rnnoise_fixture_magic.end(), bytes.begin())) {
        return std::nullopt;
    }
    std::memcpy(&n, bytes.data() + 4, sizeof n);
    if (bytes.size() != 8 + std::size_t{n} * (sizeof(std::int16_t) + sizeof(float))) return std::nullopt;
    RnnoiseFixture f{std::vector<float>(n), std::vector<float>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s = 0;
        std::memcpy(&s, bytes.data() + 8 + i * sizeof s, sizeof s);
        f.input[i] = s;
    }
    std::memcpy(f.output.data(), bytes.data() + 8 + std::size_t{n} * sizeof(std::int16_t), std::size_t{n} * sizeof(float));
    return f;
}

}  // namespace corvane::audio::testing

#pragma once
// Device samples to mono floats at full scale ±1.0.

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::audio {

[[nodiscard]] inline float sample_to_float(std::int16_t s) { return static_cast<float>(s) / 32768.0F; }
[[nodiscard]] inline float sample_to_float(std::uint16_t u) {
    return static_cast<float>(static_cast<int>(u) - 32768) / 32768.0F;
}

// Fewer than two channels: the samples unchanged. Otherwise one sample per whole frame, the
// mean of its channels; the samples of an incomplete last frame are dropped.
[[nodiscard]] std::vector<float> downmix_to_mono(std::span<const float> interleaved, std::uint16_t channels);

}  // namespace corvane::audio

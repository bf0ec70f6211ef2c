#pragma once
// The stream's wire format: the microphone and loopback frames side by side as one interleaved
// stereo frame, and float samples as signed 16-bit little-endian PCM with triangular dither.

#include <cstdint>
#include <span>
#include <vector>

namespace corvane::audio {

inline constexpr std::uint32_t dither_seed = 0x6D985EA1U;

// [l0, r0, l1, r1, ...] for every left sample; `right` should be at least as long as `left`:
// its extra samples are ignored, missing ones are silence.
[[nodiscard]] std::vector<float> interleave_stereo(std::span<const float> left, std::span<const float> right);

// Two bytes per sample, low byte first. Uses two draws of the calling thread's dither generator
// per sample (each thread starts at dither_seed), so the output depends on what that thread
// encoded before.
[[nodiscard]] std::vector<std::uint8_t> encode_linear16(std::span<const float> samples);

// One xorshift step (13, 17, 5); a state of 0 counts as the seed.
[[nodiscard]] constexpr std::uint32_t xorshift32(std::uint32_t s) {
    if (s == 0) s = dither_seed;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

}  // namespace corvane::audio

#pragma once
// The one audio format the capture streams, records and cuts frames in: 16 kHz, two channels
// (microphone left, system audio right), 16-bit little-endian, 100 ms frames.

#include <cstddef>
#include <cstdint>

namespace corvane::audio {

inline constexpr std::uint32_t kStreamRate = 16000;
inline constexpr std::uint32_t kStreamChannels = 2;
inline constexpr std::uint32_t kStreamBytesPerSample = 2;
inline constexpr std::uint32_t kStreamBytesPerSecond = kStreamRate * kStreamChannels * kStreamBytesPerSample;
inline constexpr std::size_t kFrameSamples = kStreamRate / 10;  // per channel
inline constexpr std::size_t kFrameBytes = kFrameSamples * kStreamChannels * kStreamBytesPerSample;

static_assert(kFrameSamples == 1600 && kFrameBytes == 6400 && kStreamBytesPerSecond == 64000);

}  // namespace corvane::audio

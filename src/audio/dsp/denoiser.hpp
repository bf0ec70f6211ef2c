#pragma once
// A noise suppressor over 480-sample frames at 48 kHz, samples in the 16-bit range (±32768).

#include <cstddef>
#include <memory>
#include <span>

#include "common/error.hpp"

namespace corvane::audio {

inline constexpr std::size_t denoise_frame_len = 480;

class Denoiser {
public:
    virtual ~Denoiser() = default;
    // Cleans one frame; returns the suppressor's voice probability.
    virtual float process_frame(std::span<const float, denoise_frame_len> in,
                                std::span<float, denoise_frame_len> out) = 0;
};

// RNNoise with its standard built-in model, each instance with its own state and memory.
[[nodiscard]] Result<std::unique_ptr<Denoiser>> make_rnnoise_denoiser();

}  // namespace corvane::audio

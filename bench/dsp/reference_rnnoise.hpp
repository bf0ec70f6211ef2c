#pragma once
// The route RNNoise took before its SIMD build, measured beside the program's route.

#include <memory>

#include "audio/dsp/denoiser.hpp"
#include "common/error.hpp"

namespace corvane::bench {

[[nodiscard]] Result<std::unique_ptr<audio::Denoiser>> make_reference_rnnoise_denoiser();

}  // namespace corvane::bench

#pragma once
// The band-limited sinc resampler the capture threads use for device rates other than 16 kHz.

#include "audio/capture/chunk_assembler.hpp"

namespace corvane::audio {

// One channel, fixed input chunk, ratio 16000 / rate.
[[nodiscard]] ResamplerFactory sinc_resampler_factory();

}  // namespace corvane::audio

#pragma once
// The capture's real signal steps: the microphone processor with its fallback, and the stereo
// mixer with the 16-bit encoder.

#include "audio/session/capture_services.hpp"
#include "audio/session/frame_dsp.hpp"

namespace corvane::audio {

[[nodiscard]] ProcessorFactory microphone_processor_factory();
[[nodiscard]] StereoEncoder stereo_linear16_encoder();

}  // namespace corvane::audio

#pragma once
// The capture's real signal steps: the microphone processor with its fallback, and the stereo
// mixer with the 16-bit encoder.

#include "audio/capture_services.hpp"
#include "audio/frame_dsp.hpp"

namespace corvane::audio {

[[nodiscard]] ProcessorFactory microphone_processor_factory();
[[nodiscard]] StereoEncoder stereo_linear16_encoder();

// The program's set: the given capture-thread bodies and route probe, the real signal steps, the
// shell's application log directory and the standard timings.
[[nodiscard]] CaptureServices program_capture_services(MicCaptureBody mic, LoopbackCaptureBody loopback,
                                                       RouteDetector detect_output_route);
// The same with the route probe giving the route text ("speakers" or "isolated").
[[nodiscard]] CaptureServices program_capture_services(MicCaptureBody mic, LoopbackCaptureBody loopback,
                                                       std::function<std::string()> output_route_text);

}  // namespace corvane::audio

#include "audio/capture/capture_resampler.hpp"
#include "audio/capture/loopback_capture.hpp"
#include "audio/capture/mic_capture.hpp"
#include "common/log.hpp"
#include "platform/backends.hpp"

namespace corvane::audio {

LoopbackCaptureEnvironment default_loopback_environment() {
    return LoopbackCaptureEnvironment{platform::backends().loopback, sinc_resampler_factory()};
}

void run_loopback_capture(StopReceiver stop, std::string session_id, ChunkSender chunks) {
    run_loopback_capture_with(default_loopback_environment(), std::move(stop), std::move(session_id), std::move(chunks));
}

MicCaptureEnvironment default_mic_environment() {
    return MicCaptureEnvironment{platform::backends().audio, sinc_resampler_factory(),
                                 [] { return std::chrono::steady_clock::now(); }};
}

Result<void> run_mic_capture(std::optional<std::string> mic_device, std::string session_id, StopReceiver stop,
                             ChunkSender chunks) {
    auto result = run_mic_capture_with(default_mic_environment(), std::move(mic_device), std::move(session_id),
                                       std::move(stop), std::move(chunks));
    if (!result) log::error(kMicTarget, "mic thread failed: {}", result.error());
    return result;
}

void mic_capture_thread(std::optional<std::string> mic_device, std::string session_id, StopReceiver stop,
                        ChunkSender chunks) {
    (void)run_mic_capture(std::move(mic_device), std::move(session_id), std::move(stop), std::move(chunks));
}

}  // namespace corvane::audio

#include "audio/dsp_steps.hpp"

#include "audio/mixer.hpp"
#include "audio/processor.hpp"
#include "shell/paths.hpp"

namespace corvane::audio {
namespace {

class MicrophoneProcessor final : public FrameProcessor {
public:
    explicit MicrophoneProcessor(AudioProcessor p) : processor_(std::move(p)) {}
    CleanedFrame process(std::span<const float> frame, MeetingLogSink* meeting_log) override {
        auto out = process_mic_frame(processor_, frame, fallback_count_, meeting_log);
        return CleanedFrame{std::move(out.samples), out.speech};
    }

private:
    AudioProcessor processor_;
    std::uint32_t fallback_count_ = 0;  // kept for the whole capture
};

}  // namespace

ProcessorFactory microphone_processor_factory() {
    return []() -> Result<std::unique_ptr<FrameProcessor>> {
        auto p = AudioProcessor::create();
        if (!p) return std::unexpected(std::move(p).error());
        return std::make_unique<MicrophoneProcessor>(std::move(*p));
    };
}

StereoEncoder stereo_linear16_encoder() {
    return [](std::span<const float> left, std::span<const float> right) {
        return encode_linear16(interleave_stereo(left, right));
    };
}

CaptureServices program_capture_services(MicCaptureBody mic, LoopbackCaptureBody loopback,
                                         RouteDetector detect_output_route) {
    CaptureServices s;
    s.run_mic_capture = std::move(mic);
    s.run_loopback_capture = std::move(loopback);
    s.detect_output_route = std::move(detect_output_route);
    s.make_processor = microphone_processor_factory();
    s.encode = stereo_linear16_encoder();
    s.log_dir = shell::app_log_dir;
    return s;
}

CaptureServices program_capture_services(MicCaptureBody mic, LoopbackCaptureBody loopback,
                                         std::function<std::string()> output_route_text) {
    return program_capture_services(std::move(mic), std::move(loopback),
                                    [route = std::move(output_route_text)] { return route() != "speakers"; });
}

}  // namespace corvane::audio

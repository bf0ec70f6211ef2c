#include "audio/session/dsp_steps.hpp"

#include "audio/dsp/mixer.hpp"
#include "audio/dsp/processor.hpp"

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

}  // namespace corvane::audio

#pragma once
// The two signal steps the session loop runs per frame, behind a small seam: cleaning the
// microphone frame (with its speech flag) and mixing the stereo 16-bit payload.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "audio/dsp/meeting_log_sink.hpp"
#include "common/error.hpp"

namespace corvane::audio {

struct CleanedFrame {
    std::vector<float> samples;  // as long as the input
    bool vad = false;
};

class FrameProcessor {
public:
    virtual ~FrameProcessor() = default;
    // Never fails: a failing chain hands back the raw frame with the speech flag off.
    virtual CleanedFrame process(std::span<const float> mic_frame, MeetingLogSink* meeting_log) = 0;
};

using ProcessorFactory = std::function<Result<std::unique_ptr<FrameProcessor>>()>;
// Left and right mono frames of equal length to interleaved 16-bit little-endian PCM.
using StereoEncoder = std::function<std::vector<std::uint8_t>(std::span<const float> left, std::span<const float> right)>;

}  // namespace corvane::audio

#pragma once
// The per-capture state of the frame loop: built once by the pipeline, lent to each session.
// Grouped by kind: where frames come from, the steps that transform them, where they are
// written, the samples waiting to be cut, and what the frame rules carry (see frame_plan.hpp).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_state.hpp"
#include "audio/capture/chunk_channel.hpp"
#include "audio/dsp/levels.hpp"
#include "audio/dsp/wire_format.hpp"
#include "audio/record/meeting_log.hpp"
#include "audio/record/wav_recorder.hpp"
#include "audio/session/frame_dsp.hpp"
#include "audio/session/frame_plan.hpp"
#include "common/channel_source.hpp"

namespace corvane::audio {

// Loopback samples kept while no microphone frames are cut: one second, the oldest dropped.
inline constexpr std::size_t kLoopbackBufferMax = kStreamRate;

using Clock = std::function<Instant()>;
using RouteDetector = std::function<OutputRoute()>;

// The four channels the loop waits on, and the waker they share.
struct FrameSources {
    std::shared_ptr<Waker> waker;
    ChannelSource<ChunkSignature> mic;
    std::optional<ChannelSource<ChunkSignature>> loopback;  // none once the loopback failed
    ChannelSource<StopSignal> stop;
    ChannelSource<ControlMessage> control;
};

// The signal steps and probes a frame goes through.
struct FrameSteps {
    std::unique_ptr<FrameProcessor> processor;
    StereoEncoder encode;
    RouteDetector detect_output_route;
    Clock now = std::chrono::steady_clock::now;
};

// Where a capture writes besides the connection; either may be absent.
struct FrameRecorders {
    std::unique_ptr<WavRecorder> wav;
    std::unique_ptr<MeetingLog> meeting_log;

    void line(const std::string& text) const {
        if (meeting_log) meeting_log->meeting_log_line(text);
    }
};

// Samples waiting to be cut into frames.
struct FrameBuffers {
    std::vector<float> mic;
    std::vector<float> loopback;
};

struct FrameLoopState {
    explicit FrameLoopState(FrameSources s) : sources(std::move(s)) {
        buffers.mic.reserve(2 * kFrameSamples);
        buffers.loopback.reserve(2 * kFrameSamples);
    }

    FrameSources sources;
    FrameSteps steps;
    FrameRecorders recorders;
    FrameBuffers buffers;
    CaptureFrameState frames;
    bool first_loopback_logged = false;
};

// Appends loopback samples, keeping at most kLoopbackBufferMax (the oldest go).
void append_loopback(std::vector<float>& buffer, const std::vector<float>& chunk);

// Cuts the next frame from the buffers; call only with a whole microphone frame buffered. The
// loopback part is absent when it has less than a frame.
[[nodiscard]] FrameInput take_frame(FrameBuffers& buffers);

}  // namespace corvane::audio

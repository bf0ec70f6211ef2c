#pragma once
// The per-capture state of the frame loop: built once by the pipeline, lent to each session.
// Grouped by kind: where frames come from, the steps that transform them, where they are
// written, the samples waiting to be cut, and what the frame rules carry (see frame_plan.hpp).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// Loopback samples kept while no microphone frames are cut: ten seconds, the oldest dropped. The
// bound is for a microphone that stopped delivering; a microphone that started late leaves the
// loopback ahead by as long, and a steady capture must never lose samples to the bound.
inline constexpr std::size_t kLoopbackBufferMax = 10 * kStreamRate;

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

// Samples in arrival order. Taking from the front moves a start index; the taken samples are
// dropped only once they are half the storage, so a steady capture neither shifts the
// remainder on every frame nor allocates once the storage has grown to its working size.
class SampleQueue {
public:
    explicit SampleQueue(std::size_t room) { data_.reserve(room); }

    [[nodiscard]] std::size_t size() const { return data_.size() - start_; }
    [[nodiscard]] std::span<const float> samples() const { return std::span<const float>(data_).subspan(start_); }
    void append(std::span<const float> more);
    // Removes the first `n` samples (at most size()).
    void drop_front(std::size_t n);
    // The first `n` samples (at most size()), removed.
    [[nodiscard]] std::vector<float> take_front(std::size_t n);

private:
    std::vector<float> data_;
    std::size_t start_ = 0;
};

// Samples waiting to be cut into frames.
struct FrameBuffers {
    SampleQueue mic{2 * kFrameSamples};
    SampleQueue loopback{2 * kFrameSamples};
};

struct FrameLoopState {
    explicit FrameLoopState(FrameSources s) : sources(std::move(s)) {}

    FrameSources sources;
    FrameSteps steps;
    FrameRecorders recorders;
    FrameBuffers buffers;
    CaptureFrameState frames;
    bool first_loopback_logged = false;
};

// The loop wakes for microphone chunks once they make a frame with what is buffered, and for
// loopback chunks only once half a second of them waits: the frame cut takes them anyway. Set
// once, on a state that stays where it is.
inline constexpr std::size_t kLoopbackWakeSamples = kStreamRate / 2;
void wake_for_frames(FrameLoopState& st);

// Appends loopback samples, keeping at most kLoopbackBufferMax (the oldest go).
void append_loopback(SampleQueue& buffer, std::span<const float> chunk);

// Cuts the next frame from the buffers; call only with a whole microphone frame buffered. The
// loopback part is absent when it has less than a frame.
[[nodiscard]] FrameInput take_frame(FrameBuffers& buffers);

}  // namespace corvane::audio

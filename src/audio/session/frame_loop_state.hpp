#pragma once
// The per-capture state of the frame loop: built once by the pipeline, lent to each session.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_state.hpp"
#include "common/channel_source.hpp"
#include "audio/capture/chunk_channel.hpp"
#include "audio/session/frame_dsp.hpp"
#include "audio/session/gating.hpp"
#include "audio/record/meeting_log.hpp"
#include "audio/record/wav_recorder.hpp"

namespace corvane::audio {

inline constexpr std::size_t kFrameSamples = 1600;  // 100 ms at 16 kHz
inline constexpr std::size_t kFrameBytes = 6400;    // stereo, 16-bit
// Loopback samples kept while no microphone frames are cut: one second, the oldest dropped.
inline constexpr std::size_t kLoopbackBufferMax = 16000;

using Clock = std::function<Instant()>;
// True when the playback route is "isolated" (not loudspeakers).
using RouteDetector = std::function<bool()>;

struct FrameLoopState {
    FrameLoopState(std::shared_ptr<Waker> w, ChannelSource<ChunkSignature> mic, ChannelSource<ChunkSignature> loop,
                   ChannelSource<StopSignal> stop, ChannelSource<ControlMessage> control)
        : waker(std::move(w)),
          mic_rx(std::move(mic)),
          loopback_rx(std::move(loop)),
          stop_rx(std::move(stop)),
          control_rx(std::move(control)) {
        mic_buffer.reserve(2 * kFrameSamples);
        loopback_buffer.reserve(2 * kFrameSamples);
    }

    std::shared_ptr<Waker> waker;
    ChannelSource<ChunkSignature> mic_rx;
    std::optional<ChannelSource<ChunkSignature>> loopback_rx;
    ChannelSource<StopSignal> stop_rx;
    ChannelSource<ControlMessage> control_rx;

    std::unique_ptr<FrameProcessor> processor;
    StereoEncoder encode;
    RouteDetector detect_output_route;
    Clock now = std::chrono::steady_clock::now;

    std::unique_ptr<WavRecorder> wav;
    std::unique_ptr<MeetingLog> meeting_log;

    std::vector<float> mic_buffer;
    std::vector<float> loopback_buffer;
    bool aec = false;
    bool first_loopback_logged = false;
    bool first_chunk_logged = false;

    Instant window_start{};
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::uint64_t non_silent_bytes = 0;
    std::uint64_t sent_frames = 0;
    std::uint64_t non_silent_frames = 0;
    std::uint64_t loop_starved_frames = 0;
    std::uint64_t total_bytes = 0;
    std::uint64_t total_non_silent_bytes = 0;

    GatingState gating;

    [[nodiscard]] MeetingLogSink* log() const { return meeting_log.get(); }
};

// dBFS of a frame: 20·log10(rms), -100.0 for an empty frame or rms below 1e-10.
[[nodiscard]] float level_dbfs(std::span<const float> frame);

// Appends loopback samples, keeping at most kLoopbackBufferMax (the oldest go).
void append_loopback(std::vector<float>& buffer, const std::vector<float>& chunk);

}  // namespace corvane::audio

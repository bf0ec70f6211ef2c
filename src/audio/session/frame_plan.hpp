#pragma once
// The frame rules as one decision. Given a frame cut from the buffers and what the rules carry
// from frame to frame, `plan_frame` says everything the frame does: its levels, the meeting-log
// lines, what goes into the recording and what is sent, in the order it must happen. It does no
// I/O and never waits; the session loop carries the plan out and stops at the first failed send.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audio/capture/output_route.hpp"
#include "audio/session/frame_dsp.hpp"
#include "audio/session/gating.hpp"

namespace corvane::audio {

// Counted per statistics window and over the whole capture.
struct FrameStatistics {
    Instant window_start{};
    std::uint64_t frames = 0;
    std::uint64_t bytes = 0;
    std::uint64_t non_silent_bytes = 0;
    std::uint64_t sent_frames = 0;
    std::uint64_t non_silent_frames = 0;
    std::uint64_t loop_starved_frames = 0;
    std::uint64_t total_bytes = 0;
    std::uint64_t total_non_silent_bytes = 0;

    // Starts a window at `now`; the capture's totals go on.
    void start_window(Instant now);
    // One frame's payload handed to the connection; `real` when it is not the silent payload.
    void count_sent(std::size_t payload_bytes, bool real);
};

// What the rules carry for the whole capture; a reconnection keeps it.
struct CaptureFrameState {
    OutputRoute route = OutputRoute::Isolated;
    bool first_chunk_logged = false;
    GatingState gating;
    FrameStatistics stats;
};

// What the rules carry for one connection.
struct SessionFrameState {
    BleedGate bleed_gate;
    SilenceReport silence;
};

struct FrameInput {
    std::vector<float> mic;                      // one frame
    std::optional<std::vector<float>> loopback;  // none: the loopback had less than a frame
    Instant now{};
    // The route probe's answer, asked only when `route_check_due`.
    std::optional<OutputRoute> route;
    bool recording = false;
};

// The output route is probed at the 50th frame of each statistics window.
[[nodiscard]] bool route_check_due(const FrameStatistics& stats);

namespace frame_action {
struct Line {
    std::string text;
};
struct Record {
    std::vector<std::uint8_t> pcm;
};
struct Send {
    std::vector<std::uint8_t> payload;
    bool pre_roll = false;
};
}  // namespace frame_action

using FrameAction = std::variant<frame_action::Line, frame_action::Record, frame_action::Send>;

struct FramePlan {
    Levels levels;  // of the raw frames, for the levels event
    std::vector<FrameAction> actions;
    // The frame is the capture's first sent during speech: once its sends went through, the
    // loop marks the first chunk as logged.
    bool first_chunk = false;
};

[[nodiscard]] FramePlan plan_frame(CaptureFrameState& capture, SessionFrameState& session, FrameInput input,
                                   FrameProcessor& processor, const StereoEncoder& encode);

}  // namespace corvane::audio

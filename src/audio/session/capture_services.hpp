#pragma once
// What a capture is built from besides its configuration: the capture-thread bodies, the
// output-route probe, the signal steps, the application log directory and the timings. The
// program registers one set as managed state; tests pass scripted ones.

#include <chrono>
#include <filesystem>
#include <functional>

#include "audio/capture/capture_thread.hpp"
#include "audio/session/capture_runtime.hpp"
#include "audio/session/frame_dsp.hpp"
#include "audio/session/frame_loop_state.hpp"
#include "audio/session/session.hpp"
#include "common/error.hpp"

namespace corvane::audio {

struct PipelineTiming {
    SessionTiming session;
    // The n-th reconnection waits reconnect_base × 2^n (n = failures so far, at most 5).
    std::chrono::milliseconds reconnect_base{500};
    // How long `audio_start` lets a replaced capture wind down before connecting.
    std::chrono::milliseconds replace_wait{150};
    // The bounds of opening a connection and of each send on it.
    std::chrono::milliseconds open_timeout{5000};
    std::chrono::milliseconds send_timeout{5000};
    // How long the program's exit waits for a running capture to go through its end.
    std::chrono::milliseconds exit_wait{10000};

    [[nodiscard]] ConnectOptions connect_options(std::shared_ptr<ConnectAttempt> attempt = nullptr) const {
        return ConnectOptions{open_timeout, send_timeout, std::move(attempt)};
    }
};

struct CaptureServices {
    MicCaptureBody run_mic_capture;
    LoopbackCaptureBody run_loopback_capture;
    RouteDetector detect_output_route;
    ProcessorFactory make_processor;
    StereoEncoder encode;
    std::function<Result<std::filesystem::path>()> log_dir;
    PipelineTiming timing;
    Clock clock = std::chrono::steady_clock::now;
    // The thread sessions run on; without one, they run on the command's runtime.
    std::shared_ptr<CaptureRuntime> runtime;
    // The capture threads ask for audio scheduling when they start.
    bool audio_priority = false;
};

[[nodiscard]] std::chrono::milliseconds reconnect_delay(std::uint32_t failures, std::chrono::milliseconds base);

}  // namespace corvane::audio

#pragma once
// The capture commands: `audio_start`, `audio_stop`, `audio_send_control`, and the task that
// runs one capture's pipeline and reports its end.

#include <chrono>

#include <boost/asio/awaitable.hpp>

#include "audio/audio_state.hpp"
#include "audio/capture_config.hpp"
#include "audio/session/capture_services.hpp"
#include "common/json.hpp"

namespace corvane::audio {

// What the commands need from the application, so they also run without one.
struct CaptureHost {
    AudioState state;
    std::shared_ptr<const CaptureServices> services;
    AudioEventSink emit;
    boost::asio::any_io_executor runtime;
};

// Null on success, else the command error's message.
[[nodiscard]] boost::asio::awaitable<std::optional<std::string>> audio_start(CaptureHost host, CaptureConfig config);
[[nodiscard]] boost::asio::awaitable<void> audio_stop(CaptureHost host);
[[nodiscard]] boost::asio::awaitable<void> audio_send_control(CaptureHost host, Json message);

// For the program's exit, from a thread outside the runtime: calls off a start still
// connecting, stops the running capture and waits (at most `limit`) until every capture went
// through its end and reported "stopped". False when one is still running at the limit.
bool end_capture_for_exit(const AudioState& state, std::chrono::milliseconds limit);

}  // namespace corvane::audio

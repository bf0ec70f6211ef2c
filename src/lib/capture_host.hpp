#pragma once
// Binds the capture module to the running application: its managed state, its event bus and
// its log folder. The audio module itself never sees the shell.

#include <functional>
#include <optional>
#include <string>

#include "audio/audio_commands.hpp"
#include "audio/audio_event.hpp"
#include "audio/session/capture_services.hpp"

namespace corvane::shell {
class App;
}

namespace corvane::lib {

// Sends one event to every window under "audio_event".
void emit_audio_event(shell::App& app, const audio::AudioEvent& event);

// The host of a running application: its managed `AudioState` and `CaptureServices`.
[[nodiscard]] std::optional<audio::CaptureHost> capture_host(shell::App& app);

// At the exit request: stops a running capture (or a start still connecting) and waits, within
// the services' exit bound, until it reported "stopped". Logs when the bound passes.
void end_running_capture(shell::App& app);

// The program's set: the given capture-thread bodies and route probe, the real signal steps, the
// shell's application log directory and the standard timings.
[[nodiscard]] audio::CaptureServices program_capture_services(audio::MicCaptureBody mic,
                                                              audio::LoopbackCaptureBody loopback,
                                                              audio::RouteDetector detect_output_route);
// The same with the route probe giving the route text ("speakers" or "isolated").
[[nodiscard]] audio::CaptureServices program_capture_services(audio::MicCaptureBody mic,
                                                              audio::LoopbackCaptureBody loopback,
                                                              std::function<std::string()> output_route_text);

}  // namespace corvane::lib

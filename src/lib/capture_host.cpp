#include "lib/capture_host.hpp"

#include "audio/session/dsp_steps.hpp"
#include "common/log.hpp"
#include "lib/events.hpp"
#include "lib/targets.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"

namespace corvane::lib {

void emit_audio_event(shell::App& app, const audio::AudioEvent& event) {
    app.emit_raw(events::audio_event, audio::audio_event_json(event));
}

std::optional<audio::CaptureHost> capture_host(shell::App& app) {
    auto state = app.state<audio::AudioState>();
    auto services = app.state<audio::CaptureServices>();
    if (!state || !services) return std::nullopt;
    return audio::CaptureHost{*state, services, [&app](const audio::AudioEvent& e) { emit_audio_event(app, e); },
                              app.runtime()};
}

void end_running_capture(shell::App& app) {
    auto host = capture_host(app);
    if (!host) return;
    if (!audio::end_capture_for_exit(host->state, host->services->timing.exit_wait))
        log::warn(kLogTarget, "exiting while a capture is still ending");
}

audio::CaptureServices program_capture_services(audio::MicCaptureBody mic, audio::LoopbackCaptureBody loopback,
                                                audio::RouteDetector detect_output_route) {
    audio::CaptureServices s;
    s.run_mic_capture = std::move(mic);
    s.run_loopback_capture = std::move(loopback);
    s.detect_output_route = std::move(detect_output_route);
    s.make_processor = audio::microphone_processor_factory();
    s.encode = audio::stereo_linear16_encoder();
    s.log_dir = shell::app_log_dir;
    s.runtime = std::make_shared<audio::CaptureRuntime>(true);
    s.audio_priority = true;
    return s;
}

audio::CaptureServices program_capture_services(audio::MicCaptureBody mic, audio::LoopbackCaptureBody loopback,
                                                std::function<std::string()> output_route_text) {
    return program_capture_services(std::move(mic), std::move(loopback),
                                    [route = std::move(output_route_text)] {
                                        return route() == "speakers" ? audio::OutputRoute::Speakers
                                                                     : audio::OutputRoute::Isolated;
                                    });
}

}  // namespace corvane::lib

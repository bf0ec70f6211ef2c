// The program as `corvane-hud --headless`, with scripted capture threads in place of the
// devices: the microphone and the loopback each send CORVANE_TEST_CHUNKS chunks of 100 ms
// (default 100) and then wait for their stop. CORVANE_TEST_REPLACE_WAIT_MS widens the moment a
// replacing start gives the capture it replaces, so that a test can act inside it.

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "audio/session/capture_services.hpp"
#include "lib/app_main.hpp"
#include "lib/capture_host.hpp"
#include "shell/headless_host.hpp"

namespace {

std::size_t chunk_count() {
    const char* v = std::getenv("CORVANE_TEST_CHUNKS");
    return v != nullptr ? static_cast<std::size_t>(std::strtoul(v, nullptr, 10)) : 100;
}

void play(float amplitude, corvane::StopReceiver& stop, corvane::audio::ChunkSender chunks) {
    std::size_t t = 0;
    for (std::size_t i = 0; i < chunk_count() && !stop.stopped(); ++i) {
        std::vector<float> c(1600);
        for (auto& x : c) x = amplitude * static_cast<float>(std::sin(static_cast<double>(t++) * 0.17));
        if (!corvane::audio::blocking_send(chunks, std::move(c), stop)) return;
    }
    while (!stop.wait_for(std::chrono::seconds(1))) {
    }
}

std::shared_ptr<corvane::audio::CaptureServices> scripted_services() {
    auto services = std::make_shared<corvane::audio::CaptureServices>(corvane::lib::program_capture_services(
        [](std::optional<std::string>, std::string, corvane::StopReceiver stop, corvane::audio::ChunkSender chunks) {
            play(0.3F, stop, std::move(chunks));
        },
        [](corvane::StopReceiver stop, std::string, corvane::audio::ChunkSender chunks) {
            play(0.05F, stop, std::move(chunks));
        },
        [] { return corvane::audio::OutputRoute::Isolated; }));
    if (const char* wait = std::getenv("CORVANE_TEST_REPLACE_WAIT_MS")) {
        services->timing.replace_wait = std::chrono::milliseconds(std::strtoul(wait, nullptr, 10));
    }
    return services;
}

}  // namespace

int main() {
    auto startup = corvane::lib::default_startup([]() -> corvane::Result<std::unique_ptr<corvane::shell::Host>> {
        return std::make_unique<corvane::shell::HeadlessHost>(STDIN_FILENO, STDOUT_FILENO);
    });
    auto shell_facilities = startup.register_facilities;
    startup.register_facilities = [shell_facilities](corvane::shell::Builder& b) {
        if (shell_facilities) shell_facilities(b);
        b.manage(scripted_services());
    };
    corvane::lib::app_main(std::move(startup));
}

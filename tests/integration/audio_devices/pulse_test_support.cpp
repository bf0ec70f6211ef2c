#include "pulse_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "process.hpp"

namespace corvane::testing {
namespace fs = std::filesystem;

bool pulse_server_required() {
    const char* v = std::getenv("CORVANE_TEST_PULSE");
    return v != nullptr && std::string(v) == "required";
}

bool pulse_server_available() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr || *server == '\0') return false;
    return run({"pactl", "info"}, environment_with({})).exit_code == 0;
}

std::string run_program(const std::vector<std::string>& argv) {
    auto result = run(argv, environment_with({}));
    if (result.exit_code != 0) ADD_FAILURE() << argv[0] << " failed";
    return std::move(result.output);
}

fs::path tone_file(const fs::path& dir, int frequency, double seconds, double amplitude, int channels, int rate) {
    const fs::path file = dir / ("tone-" + std::to_string(frequency) + ".wav");
    run_program({"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", file.string(),
                 "synth", std::to_string(seconds), "sine", std::to_string(frequency), "vol", std::to_string(amplitude)});
    return file;
}

Playback::Playback(const fs::path& file, const std::string& sink) {
    std::vector<std::string> argv{"paplay"};
    if (!sink.empty()) argv.insert(argv.end(), {"-d", sink});
    argv.push_back(file.string());
    try {
        player_ = Child(argv, environment_with({}));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot start paplay: " << e.what();
    }
}

bool Playback::wait() {
    if (player_.pid() <= 0) return false;
    return player_.wait_exit(std::chrono::minutes(2)) == 0;
}

ToneMeasure measure_tone(std::span<const float> samples, double rate, double seconds) {
    ToneMeasure m;
    std::size_t onset = 0;
    while (onset < samples.size() && std::fabs(samples[onset]) <= 0.05F) ++onset;
    const auto skip = static_cast<std::size_t>(0.2 * rate);
    const auto len = static_cast<std::size_t>(seconds * rate);
    if (onset + skip + len > samples.size()) return m;
    auto window = samples.subspan(onset + skip, len);
    int crossings = 0;
    double sum = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
        sum += static_cast<double>(window[i]) * static_cast<double>(window[i]);
        if (i > 0 && window[i - 1] < 0.0F && window[i] >= 0.0F) ++crossings;
    }
    m.found = true;
    m.frequency = crossings / seconds;
    m.rms = std::sqrt(sum / static_cast<double>(window.size()));
    return m;
}

}  // namespace corvane::testing

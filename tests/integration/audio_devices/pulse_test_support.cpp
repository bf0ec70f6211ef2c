#include "pulse_test_support.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace corvane::testing {
namespace fs = std::filesystem;

namespace {

int spawn(const std::vector<std::string>& argv, int stdout_fd = -1) {
    std::vector<char*> args;
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int wait_status(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

bool pulse_server_required() {
    const char* v = std::getenv("CORVANE_TEST_PULSE");
    return v != nullptr && std::string(v) == "required";
}

bool pulse_server_available() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr || *server == '\0') return false;
    const int null_fd = open("/dev/null", O_WRONLY);
    const int pid = spawn({"pactl", "info"}, null_fd);
    if (null_fd >= 0) close(null_fd);
    if (pid < 0) return false;
    const int status = wait_status(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string run_program(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const int pid = spawn(argv, fds[1]);
    close(fds[1]);
    std::string out;
    std::array<char, 4096> buf{};
    for (;;) {
        const ssize_t n = read(fds[0], buf.data(), buf.size());
        if (n <= 0) break;
        out.append(buf.data(), static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return {};
    }
    const int status = wait_status(pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << argv[0] << " failed";
    return out;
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
    pid_ = spawn(argv);
    if (pid_ < 0) ADD_FAILURE() << "cannot start paplay";
}

Playback::~Playback() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        wait_status(pid_);
    }
}

bool Playback::wait() {
    if (pid_ <= 0) return false;
    const int status = wait_status(pid_);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

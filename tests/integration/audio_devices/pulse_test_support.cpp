#include "pulse_test_support.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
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
    // The tone is read in 10 ms blocks. A block whose peak is below kToneFloor is a gap (a frame the
    // session filled with silence because the system audio came late, or a playback underrun on a
    // loaded machine); it and the blocks beside it, which hold the gap's edges, are left out, so
    // gaps change neither the frequency nor the level.
    constexpr float kToneFloor = 0.1F;
    const auto block = static_cast<std::size_t>(rate / 100.0);
    const std::size_t blocks = samples.size() / block;
    std::vector<bool> tone(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        float peak = 0;
        for (std::size_t i = b * block; i < (b + 1) * block; ++i) peak = std::max(peak, std::fabs(samples[i]));
        tone[b] = peak >= kToneFloor;
    }
    auto usable = [&](std::size_t b) { return b > 0 && b + 1 < blocks && tone[b - 1] && tone[b] && tone[b + 1]; };

    ToneMeasure m;
    std::size_t b = 0;
    while (b < blocks && !tone[b]) ++b;
    b += static_cast<std::size_t>(0.2 * rate) / block;
    const auto wanted = static_cast<std::size_t>(seconds * rate) / block;
    std::size_t taken = 0;
    int crossings = 0;
    bool below = false;
    bool fresh = true;
    double sum = 0;
    for (; b < blocks && taken < wanted; ++b) {
        if (!usable(b)) {
            ++m.gaps;
            fresh = true;
            continue;
        }
        // Upward crossings with hysteresis, restarted after each gap: one LSB of noise around zero
        // never counts, and a gap loses at most one crossing.
        const auto first = b * block;
        if (fresh) below = samples[first] < 0.0F;
        fresh = false;
        for (std::size_t i = first; i < first + block; ++i) {
            const float v = samples[i];
            sum += static_cast<double>(v) * static_cast<double>(v);
            if (v <= -kToneFloor / 2) below = true;
            if (below && v >= kToneFloor / 2) {
                below = false;
                ++crossings;
            }
        }
        ++taken;
    }
    if (taken < wanted) return m;
    const double length = static_cast<double>(taken * block);
    m.found = true;
    m.frequency = crossings / (length / rate);
    m.rms = std::sqrt(sum / length);
    return m;
}

}  // namespace corvane::testing

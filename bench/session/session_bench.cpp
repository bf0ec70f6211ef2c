// Captures in real time from scripted sources against a loopback WebSocket server, with the real
// processor and encoder, on the capture thread the program uses (with its audio scheduling, as
// are the scripted sources and the server's thread). Two passes: the machine as it is, then with
// one busy process per core at ordinary priority for the whole pass. Prints:
//   frames_per_s                        audio frames the server received per second
//   send_jitter_p99_ms                  99th percentile of |gap between frames - 100 ms| at the
//                                       server, from the second second on
//   session_cpu_ms_per_audio_s          process CPU time per second of audio (session loop,
//                                       processor, reader, capture threads and the server together)
//   send_jitter_p99_loaded_ms           the jitter figure of the loaded pass
//   frames_per_s_loaded                 and its frame rate
// CORVANE_BENCH_SECONDS sets each pass's length (30), CORVANE_BENCH_LOAD the busy processes of
// the loaded pass (one per core the bench may run on; 0 skips the pass). CORVANE_BENCH_PLAIN=1
// leaves every thread at ordinary scheduling, to see what the audio scheduling buys.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "audio/session/capture_runtime.hpp"
#include "capture_harness.hpp"
#include "common/log.hpp"
#include "common/thread_priority.hpp"
#include "ws_test_server.hpp"

namespace {

using namespace corvane::testing;

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return tv(u.ru_utime) + tv(u.ru_stime);
}

std::size_t env_count(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    return std::strtoul(v, nullptr, 10);
}

// Busy processes at ordinary priority; each ends by itself at `limit` should the bench die first.
class Load {
public:
    Load(std::size_t processes, unsigned limit_seconds) {
        for (std::size_t i = 0; i < processes; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::alarm(limit_seconds);
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~Load() {
        for (pid_t pid : children_) ::kill(pid, SIGKILL);
        for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> children_;
};

struct Pass {
    double frames_per_s = 0;
    double jitter_p99_ms = 0;
    double cpu_ms_per_audio_s = 0;
};

std::size_t usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1U, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

std::optional<Pass> run_pass(std::size_t seconds) {
    const bool raised = env_count("CORVANE_BENCH_PLAIN", 0) == 0;
    WsTestServer server;
    if (raised) server.run_on_server_thread([] { (void)corvane::raise_audio_thread_priority(); });
    CaptureHarness h;
    h.services.runtime = std::make_shared<corvane::audio::CaptureRuntime>(raised);
    h.services.audio_priority = raised;
    h.mic.chunks = seconds * 10;
    h.mic.pace = std::chrono::milliseconds(100);
    h.loopback.chunks = seconds * 10;
    h.loopback.pace = std::chrono::milliseconds(100);
    h.loopback.amplitude = 0.05F;
    const double cpu0 = cpu_seconds();
    if (auto err = h.start(h.config(server.url()))) {
        std::fprintf(stderr, "bench_session: %s\n", err->c_str());
        return std::nullopt;
    }
    const std::size_t expected = seconds * 10;
    if (!server.wait_until(
            [&](const auto& cs) {
                if (cs.empty()) return false;
                std::size_t n = 0;
                for (const auto& m : cs[0].messages) n += m.kind == ReceivedMessage::Kind::Binary ? 1 : 0;
                return n >= expected;  // the onset's pre-roll adds one
            },
            std::chrono::seconds(seconds + 30))) {
        std::fprintf(stderr, "bench_session: frames missing\n");
        return std::nullopt;
    }
    const double cpu = cpu_seconds() - cpu0;
    h.stop();
    h.wait_stopped();

    std::vector<std::chrono::steady_clock::time_point> at;
    for (const auto& m : server.connections()[0].messages) {
        if (m.kind == ReceivedMessage::Kind::Binary) at.push_back(m.at);
    }
    // The first second is left out: the chunks the sources made while the connection opened go
    // out back to back, and the onset frame arrives twice (pre-roll, then itself).
    const std::size_t first = 10;
    std::vector<double> jitter;
    for (std::size_t i = first + 1; i < at.size(); ++i) {
        const double gap = std::chrono::duration<double, std::milli>(at[i] - at[i - 1]).count();
        jitter.push_back(std::abs(gap - 100.0));
        if (std::getenv("CORVANE_BENCH_VERBOSE") != nullptr) std::fprintf(stderr, "gap %.1f\n", gap);
    }
    std::sort(jitter.begin(), jitter.end());
    Pass p;
    p.jitter_p99_ms = jitter.empty() ? 0 : jitter[std::min(jitter.size() - 1, jitter.size() * 99 / 100)];
    const double span = std::chrono::duration<double>(at.back() - at[first]).count();
    p.frames_per_s = static_cast<double>(at.size() - 1 - first) / span;
    p.cpu_ms_per_audio_s = cpu * 1000.0 / static_cast<double>(seconds);
    return p;
}

}  // namespace

int main() {
    const std::size_t seconds = env_count("CORVANE_BENCH_SECONDS", 30);
    const std::size_t load = env_count("CORVANE_BENCH_LOAD", usable_cores());
    corvane::log::replace_for_tests(std::make_shared<corvane::log::MemorySink>(),
                                    corvane::log::LevelFilter(corvane::log::Level::Warn));
    const auto quiet = run_pass(seconds);
    if (!quiet) return 1;
    std::printf("frames_per_s %.1f frames/s\n", quiet->frames_per_s);
    std::printf("send_jitter_p99_ms %.2f ms\n", quiet->jitter_p99_ms);
    std::printf("session_cpu_ms_per_audio_s %.1f ms/s\n", quiet->cpu_ms_per_audio_s);
    std::fflush(stdout);
    if (load == 0) return 0;
    std::optional<Pass> loaded;
    {
        Load busy(load, static_cast<unsigned>(seconds + 90));
        loaded = run_pass(seconds);
    }
    if (!loaded) return 1;
    std::printf("frames_per_s_loaded %.1f frames/s\n", loaded->frames_per_s);
    std::printf("send_jitter_p99_loaded_ms %.2f ms (%zu busy processes)\n", loaded->jitter_p99_ms, load);
    return 0;
}

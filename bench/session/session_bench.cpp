// A 60 s capture in real time from scripted sources against a loopback WebSocket server, with the
// real processor and encoder. Prints:
//   frames_per_s                 audio frames the server received per second
//   send_jitter_p99_ms           99th percentile of |gap between frames - 100 ms| at the server,
//                                from the second second on
//   session_cpu_ms_per_audio_s   process CPU time per second of audio (session loop, processor,
//                                reader, capture threads and the stand-in server together)
// CORVANE_BENCH_SECONDS shortens the capture.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "capture_harness.hpp"
#include "common/log.hpp"
#include "ws_test_server.hpp"

namespace {

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto tv = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return tv(u.ru_utime) + tv(u.ru_stime);
}

}  // namespace

int main() {
    using namespace corvane::testing;
    const char* env = std::getenv("CORVANE_BENCH_SECONDS");
    const std::size_t seconds = env != nullptr ? std::strtoul(env, nullptr, 10) : 60;
    corvane::log::replace_for_tests(std::make_shared<corvane::log::MemorySink>(), corvane::log::LevelFilter(corvane::log::Level::Warn));

    WsTestServer server;
    CaptureHarness h;
    h.mic.chunks = seconds * 10;
    h.mic.pace = std::chrono::milliseconds(100);
    h.loopback.chunks = seconds * 10;
    h.loopback.pace = std::chrono::milliseconds(100);
    h.loopback.amplitude = 0.05F;
    const double cpu0 = cpu_seconds();
    if (auto err = h.start(h.config(server.url()))) {
        std::fprintf(stderr, "bench_session: %s\n", err->c_str());
        return 1;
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
        return 1;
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
    const double p99 = jitter.empty() ? 0 : jitter[std::min(jitter.size() - 1, jitter.size() * 99 / 100)];
    const double span = std::chrono::duration<double>(at.back() - at[first]).count();
    const double fps = static_cast<double>(at.size() - 1 - first) / span;
    std::printf("frames_per_s %.1f frames/s\n", fps);
    std::printf("send_jitter_p99_ms %.2f ms\n", p99);
    std::printf("session_cpu_ms_per_audio_s %.1f ms/s\n", cpu * 1000.0 / static_cast<double>(seconds));
    return 0;
}

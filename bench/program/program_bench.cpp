// The whole program, headless, during a real capture: the test sound server's virtual microphone
// and speaker (scripts/pulse-test-server, started here in a folder of its own), streaming to a
// stand-in service on 127.0.0.1. A steady tone plays into the speaker; a short voiced burst
// plays into the microphone once a second. Prints, as the median of the runs with their range:
//   program_cpu_ms_per_audio_s            the program's CPU time per second of audio
//   program_thread_<name>_cpu_ms_per_audio_s   the same per thread (threads of one name summed)
//   capture_to_send_ms                    from a burst reaching the microphone to the arrival
//                                         of the first frame that carries it (median over bursts,
//                                         and the worst burst as capture_to_send_max_ms)
//   program_send_jitter_p99_ms            99th percentile of |gap between frames - 100 ms|
// CORVANE_BENCH_SECONDS sets the measured seconds of each run (15), CORVANE_BENCH_RUNS the runs (3);
// CORVANE_BENCH_VERBOSE=1 adds each thread's time and context switches and the frame gaps.
// CORVANE_BENCH_PROGRAM measures another build instead (a path). CORVANE_BENCH_COMPARE=PATH measures
// that build too, its runs alternating with this one's so that both see the same machine; its
// figures follow with the prefix "compare_".

#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headless_driver.hpp"
#include "temp_dir.hpp"
#include "ws_test_server.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane::testing;
using corvane::Json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kBlock = kRate / 100;  // 10 ms written at a time
constexpr double kBurstSeconds = 0.2;
constexpr float kBurstThreshold = 0.02F;

std::size_t env_count(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    const auto n = std::strtoul(v, nullptr, 10);
    return n == 0 ? fallback : n;
}

// The test sound server for the whole bench, stopped at the end.
class SoundServer {
public:
    explicit SoundServer(const fs::path& dir) : dir_(dir) {
        const std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/pulse-test-server start " + dir_.string();
        FILE* out = ::popen(cmd.c_str(), "r");
        if (out == nullptr) return;
        char line[512];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            std::string text(line);
            if (text.starts_with("PULSE_SERVER=")) {
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                ::setenv("PULSE_SERVER", text.substr(13).c_str(), 1);
                started_ = true;
            }
        }
        started_ = ::pclose(out) == 0 && started_;
    }
    ~SoundServer() {
        const std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/pulse-test-server stop " + dir_.string();
        (void)std::system(cmd.c_str());
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;
    [[nodiscard]] bool started() const { return started_; }

private:
    fs::path dir_;
    bool started_ = false;
};

// One playback stream into a sink of the test server, written 10 ms at a time on its own thread.
class Feeder {
public:
    using Source = std::function<void(std::vector<float>& block, std::uint64_t first_frame)>;

    Feeder(const char* sink, std::uint8_t channels, Source source) : channels_(channels), source_(std::move(source)) {
        pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, channels};
        // A 200 ms target buffer, as a media player keeps. The server renders the sink in pieces
        // that follow the smallest buffer any client asks for: with 30 ms here the program's
        // PulseAudio thread costs two to three times as much, whatever the program asks for.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(200000, &spec));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(50000, &spec));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        int error = 0;
        stream_ = pa_simple_new(nullptr, "corvane-bench", PA_STREAM_PLAYBACK, sink, "bench", &spec, nullptr, &attr,
                                &error);
        if (stream_ == nullptr) {
            std::fprintf(stderr, "bench_program: cannot play into %s: %s\n", sink, pa_strerror(error));
            return;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~Feeder() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (stream_ != nullptr) pa_simple_free(stream_);
    }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;
    [[nodiscard]] bool good() const { return stream_ != nullptr; }

    // When the sample `frame` of the stream reached the sink, estimated when it was written:
    // the write time plus what the server still had queued before it.
    [[nodiscard]] std::vector<std::pair<std::uint64_t, Clock::time_point>> marks() const {
        std::lock_guard lock(mu_);
        return marks_;
    }
    void mark_at(std::uint64_t frame) {
        std::lock_guard lock(mu_);
        wanted_.push_back(frame);
    }

private:
    void run() {
        std::vector<float> block(kBlock * channels_);
        std::uint64_t frame = 0;
        while (!done_) {
            source_(block, frame);
            int error = 0;
            {
                std::lock_guard lock(mu_);
                for (auto it = wanted_.begin(); it != wanted_.end();) {
                    if (*it >= frame && *it < frame + kBlock) {
                        const pa_usec_t queued = pa_simple_get_latency(stream_, &error);
                        const auto offset = std::chrono::microseconds((*it - frame) * 1'000'000 / kRate);
                        marks_.emplace_back(*it, Clock::now() + std::chrono::microseconds(queued) + offset);
                        it = wanted_.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
            if (pa_simple_write(stream_, block.data(), block.size() * sizeof(float), &error) < 0) return;
            frame += kBlock;
        }
    }

    std::uint8_t channels_;
    Source source_;
    pa_simple* stream_ = nullptr;
    std::thread thread_;
    std::atomic<bool> done_{false};
    mutable std::mutex mu_;
    std::vector<std::uint64_t> wanted_;
    std::vector<std::pair<std::uint64_t, Clock::time_point>> marks_;
};

// A voiced burst: a few harmonics of 200 Hz with a 5 ms rise, every kBurstPeriod frames from
// frame 0. The period is no multiple of the 100 ms frames: the bursts fall at every phase of them.
constexpr std::uint64_t kBurstPeriod = kRate + kRate * 13 / 1000;

float burst_sample(std::uint64_t frame) {
    const double t = static_cast<double>(frame % kBurstPeriod) / kRate;
    if (t >= kBurstSeconds) return 0.0F;
    const double rise = std::min(1.0, t / 0.005);
    double v = 0;
    for (int h = 1; h <= 4; ++h) v += std::sin(2 * std::numbers::pi * 200.0 * h * t) / h;
    return static_cast<float>(0.25 * rise * v);
}

struct ThreadTime {
    std::string name;
    std::uint64_t ns = 0;
    std::uint64_t switches = 0;  // voluntary and forced context switches
};

// On-CPU time of every thread of `pid`, by thread id.
std::map<int, ThreadTime> thread_times(pid_t pid) {
    std::map<int, ThreadTime> out;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(tasks, ec)) {
        ThreadTime t;
        std::ifstream comm(entry.path() / "comm");
        std::getline(comm, t.name);
        std::ifstream sched(entry.path() / "schedstat");
        if (!(sched >> t.ns)) continue;
        std::uint64_t wait_ns = 0;
        sched >> wait_ns >> t.switches;
        out[std::stoi(entry.path().filename().string())] = t;
    }
    return out;
}

// The process's own CPU time, its ended threads included.
double process_cpu_seconds(pid_t pid) {
    std::ifstream stat(fs::path("/proc") / std::to_string(pid) / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14 || i == 15) ticks += std::stod(field);
        if (i == 15) break;
    }
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A thread's name up to its first digit (session ids, worker numbers), so that threads of one
// kind add up under one name.
std::string figure_name(const std::string& thread) {
    std::string out;
    for (char c : thread) {
        if (c >= '0' && c <= '9') break;
        out.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c : '_');
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "unnamed" : out;
}

float left_peak(const std::string& frame) {
    float peak = 0;
    for (std::size_t i = 0; i + 4 <= frame.size(); i += 4) {
        std::int16_t v = 0;
        std::memcpy(&v, frame.data() + i, 2);
        peak = std::max(peak, std::abs(static_cast<float>(v) / 32768.0F));
    }
    return peak;
}

std::string env_text(const char* name, const char* fallback) {
    const char* p = std::getenv(name);
    return p != nullptr && *p != '\0' ? std::string(p) : std::string(fallback);
}

struct RunFigures {
    double cpu_ms_per_s = 0;
    std::map<std::string, double> threads;
    std::vector<double> latencies_ms;
    double jitter_p99_ms = 0;
};

std::optional<RunFigures> run_once(const fs::path& dir, std::size_t seconds, int index, const std::string& program) {
    WsTestServer server;
    const fs::path home = dir / ("run" + std::to_string(index));
    HeadlessDriver hud({{"HOME", home.string()},
                        {"XDG_DATA_HOME", (home / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (home / "xdg-config").string()},
                        {"CORVANE_DATA_DIR", (home / "data").string()}},
                       {}, program);
    const Json config = {{"server_url", "ws://127.0.0.1:" + std::to_string(server.port()) + "/v1/stream"},
                         {"auth_token", "token"},
                         {"session_id", "0d6f5a3c-2222-4333-8444-55556666777" + std::to_string(index % 10)}};
    hud.invoke(1, "audio_start", {{"config", config}});
    auto started = hud.reply(1, 30s);
    if (!started || (*started)["ok"] != Json(true)) {
        std::fprintf(stderr, "bench_program: the capture did not start: %s\n", hud.stderr_text().c_str());
        return std::nullopt;
    }

    // The speaker's steady tone keeps every frame a speech frame, so each one carries the
    // microphone as it was captured.
    Feeder speaker("vspeaker", 2, [](std::vector<float>& block, std::uint64_t first) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const double t = static_cast<double>(first + i) / kRate;
            const auto v = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 1000.0 * t));
            block[2 * i] = v;
            block[2 * i + 1] = v;
        }
    });
    Feeder mic("vmic_sink", 1, [](std::vector<float>& block, std::uint64_t first) {
        for (std::size_t i = 0; i < kBlock; ++i) block[i] = burst_sample(first + i);
    });
    if (!speaker.good() || !mic.good()) return std::nullopt;

    const auto pump = [&](Clock::time_point until) {
        while (Clock::now() < until) (void)hud.read_line(50ms);
    };
    pump(Clock::now() + 3s);  // the streams settle
    const pid_t pid = hud.pid();
    const auto before = thread_times(pid);
    const double cpu0 = process_cpu_seconds(pid);
    const auto t0 = Clock::now();
    // The bursts from the fifth on, past what is already written.
    for (std::uint64_t k = 5; k < seconds + 8; ++k) mic.mark_at(k * kBurstPeriod);
    // CORVANE_BENCH_PERF=FILE: a profile of the measured window, for finding where the time goes.
    FILE* perf = nullptr;
    if (const char* out = std::getenv("CORVANE_BENCH_PERF"); out != nullptr && *out != '\0') {
        const std::string cmd = "perf record -q -g -F 2000 -e cpu-clock -p " + std::to_string(pid) + " -o " + out +
                                " -- sleep " + std::to_string(seconds) + " 2>/dev/null";
        perf = ::popen(cmd.c_str(), "r");
    }
    pump(t0 + std::chrono::seconds(seconds));
    if (perf != nullptr) ::pclose(perf);
    const auto t1 = Clock::now();
    const double cpu1 = process_cpu_seconds(pid);
    const auto after = thread_times(pid);
    const double audio_s = std::chrono::duration<double>(t1 - t0).count();

    hud.invoke(2, "audio_stop");
    (void)hud.reply(2, 30s);
    hud.close_input();
    (void)hud.wait_exit(60s);

    RunFigures f;
    f.cpu_ms_per_s = (cpu1 - cpu0) * 1000.0 / audio_s;
    for (const auto& [tid, t] : after) {
        const auto b = before.find(tid);
        const std::uint64_t start = b == before.end() ? 0 : b->second.ns;
        const double ms = static_cast<double>(t.ns - start) / 1e6 / audio_s;
        f.threads[figure_name(t.name)] += ms;
        if (std::getenv("CORVANE_BENCH_VERBOSE") != nullptr) {
            const std::uint64_t sw0 = b == before.end() ? 0 : b->second.switches;
            std::fprintf(stderr, "thread %d %s %.2f ms/s %.0f switches/s\n", tid, t.name.c_str(), ms,
                         static_cast<double>(t.switches - sw0) / audio_s);
        }
    }

    // The audio frames the stand-in received, with the instant each was read.
    std::vector<std::string> frames;
    std::vector<std::chrono::steady_clock::time_point> times;
    for (const auto& c : server.connections()) {
        for (const auto& m : c.messages) {
            if (m.kind != ReceivedMessage::Kind::Binary) continue;
            frames.push_back(m.data);
            times.push_back(m.at);
        }
    }
    std::vector<double> jitter;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i - 1] < t0 || times[i] > t1) continue;
        jitter.push_back(std::abs(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count() - 100.0));
    }
    if (std::getenv("CORVANE_BENCH_VERBOSE") != nullptr) {
        for (std::size_t i = 1; i < times.size() && i < 60; ++i)
            std::fprintf(stderr, "gap %.1f\n", std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count());
    }
    std::ranges::sort(jitter);
    if (!jitter.empty()) f.jitter_p99_ms = jitter[std::min(jitter.size() - 1, jitter.size() * 99 / 100)];

    for (const auto& [frame, played] : mic.marks()) {
        if (played < t0 || played > t1) continue;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (times[i] <= played || times[i] > played + 900ms) continue;
            if (left_peak(frames[i]) < kBurstThreshold) continue;
            f.latencies_ms.push_back(std::chrono::duration<double, std::milli>(times[i] - played).count());
            break;
        }
    }
    return f;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

void print(const std::string& name, std::vector<double> values, const char* unit) {
    if (values.empty()) return;
    std::ranges::sort(values);
    if (values.size() == 1) {
        std::printf("%s %.4g %s\n", name.c_str(), values.front(), unit);
    } else {
        std::printf("%s %.4g %s (median of %zu, %.4g-%.4g)\n", name.c_str(), median(values), unit, values.size(),
                    values.front(), values.back());
    }
    std::fflush(stdout);
}

// The figures of one program's runs; false when no frame carried a burst.
bool report(const std::vector<RunFigures>& all, const std::string& prefix) {
    std::vector<double> cpu, jitter, latency, latency_max;
    std::map<std::string, std::vector<double>> threads;
    for (const auto& f : all) {
        cpu.push_back(f.cpu_ms_per_s);
        jitter.push_back(f.jitter_p99_ms);
        if (!f.latencies_ms.empty()) {
            latency.push_back(median(f.latencies_ms));
            latency_max.push_back(*std::ranges::max_element(f.latencies_ms));
        }
        for (const auto& [name, ms] : f.threads) threads[name].push_back(ms);
    }
    print(prefix + "program_cpu_ms_per_audio_s", cpu, "ms/s");
    for (auto& [name, values] : threads) {
        while (values.size() < all.size()) values.push_back(0);  // a thread some runs did not have
        if (median(values) < 0.05) continue;
        print(prefix + "program_thread_" + name + "_cpu_ms_per_audio_s", values, "ms/s");
    }
    print(prefix + "program_send_jitter_p99_ms", jitter, "ms");
    if (latency.empty()) {
        std::fprintf(stderr, "bench_program: no frame carried a burst\n");
        return false;
    }
    print(prefix + "capture_to_send_ms", latency, "ms");
    print(prefix + "capture_to_send_max_ms", latency_max, "ms");
    return true;
}

}  // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
    const std::size_t seconds = env_count("CORVANE_BENCH_SECONDS", 15);
    const std::size_t runs = env_count("CORVANE_BENCH_RUNS", 3);
    std::vector<std::string> programs{env_text("CORVANE_BENCH_PROGRAM", "corvane-hud")};
    if (const std::string other = env_text("CORVANE_BENCH_COMPARE", ""); !other.empty()) programs.push_back(other);
    TempDir dir;
    SoundServer sound(dir.path() / "pulse");
    if (!sound.started()) {
        std::fprintf(stderr, "bench_program: the test sound server did not start\n");
        return 1;
    }
    std::vector<std::vector<RunFigures>> all(programs.size());
    int index = 0;
    for (std::size_t r = 0; r < runs; ++r) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            auto f = run_once(dir.path(), seconds, index++, programs[p]);
            if (!f) return 1;
            all[p].push_back(std::move(*f));
        }
    }
    bool ok = report(all[0], "");
    if (all.size() > 1) ok = report(all[1], "compare_") && ok;
    return ok ? 0 : 1;
}

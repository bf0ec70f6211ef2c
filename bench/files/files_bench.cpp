// A whole-file read ("read_file") of a 64 MiB recording in the program's log folder, through the
// headless program: the same facility, reply path and bridge encoding as a window's call. Prints,
// as the median of the runs with their range:
//   fs_read_file_64mib_ms                  from the call to its reply, decoded and checked here
//   fs_read_file_64mib_peak_extra_mib      the program's peak resident memory during the read,
//                                          above its resident memory just before it
//   fs_read_file_64mib_peak_per_file_byte  the same divided by the file's size
// The peak is the kernel's high-water mark (VmHWM), reset before each read through clear_refs.
// CORVANE_BENCH_RUNS sets the runs (5); CORVANE_BENCH_PROGRAM measures another build (a path).

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_driver.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace corvane::testing;
using corvane::Json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 64U << 20U;

// A "Vm..." line of /proc/<pid>/status, in KiB; -1 when missing.
long status_kib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field + ":")) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

struct Figure {
    std::vector<double> values;
    void print(const char* name, const char* unit) {
        std::sort(values.begin(), values.end());
        const double median = values[values.size() / 2];
        std::printf("%s %.4g %s (median of %zu, %.4g-%.4g)\n", name, median, unit, values.size(), values.front(),
                    values.back());
    }
};

}  // namespace

int main() {
    const char* runs_text = std::getenv("CORVANE_BENCH_RUNS");
    const int runs = runs_text != nullptr && std::atoi(runs_text) > 0 ? std::atoi(runs_text) : 5;
    const char* program = std::getenv("CORVANE_BENCH_PROGRAM");
    TempDir dir;
    fs::create_directories(dir.path() / "data");
    std::ofstream(dir.path() / "data" / "ipc-token") << "bench\n";
    HeadlessDriver hud({{"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()}},
                       {}, program != nullptr && *program != '\0' ? program : "corvane-hud");
    hud.invoke(1, "audio_get_recording_path");
    auto named = hud.reply(1);
    if (!named || named->at("ok") != true) {
        std::fprintf(stderr, "bench_files: the program did not answer: %s\n", hud.stderr_text().c_str());
        return 1;
    }
    const fs::path file = fs::path(named->at("value").get<std::string>()).parent_path() / "bench-64mib.wav";
    fs::create_directories(file.parent_path());
    std::string content(kFileBytes, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131 + i / 4099) % 256);
    std::ofstream(file, std::ios::binary) << content;

    Figure ms;
    Figure extra;
    Figure per_byte;
    for (int run = 0; run < runs; ++run) {
        const int id = 10 + run;
        std::ofstream(fs::path("/proc") / std::to_string(hud.pid()) / "clear_refs") << "5";
        const long before = status_kib(hud.pid(), "VmRSS");
        const auto start = Clock::now();
        hud.invoke(id, "plugin:fs|read_file", Json{{"path", file.string()}});
        auto r = hud.reply(id, std::chrono::minutes(5));
        const auto took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long peak = status_kib(hud.pid(), "VmHWM");
        if (!r || r->at("ok") != true) {
            std::fprintf(stderr, "bench_files: the read failed: %s\n", r ? corvane::to_compact(*r).substr(0, 300).c_str() : "no reply");
            return 1;
        }
        gsize n = 0;
        guchar* bytes = g_base64_decode(r->at("value").get<std::string>().c_str(), &n);
        const bool same = n == content.size() && std::memcmp(bytes, content.data(), n) == 0;
        g_free(bytes);
        hud.seen.clear();
        if (!same || before < 0 || peak < 0) {
            std::fprintf(stderr, "bench_files: the bytes read differ from the file, or no memory figures\n");
            return 1;
        }
        ms.values.push_back(took);
        extra.values.push_back(static_cast<double>(peak - before) / 1024.0);
        per_byte.values.push_back(static_cast<double>(peak - before) * 1024.0 / static_cast<double>(kFileBytes));
    }
    ms.print("fs_read_file_64mib_ms", "ms");
    extra.print("fs_read_file_64mib_peak_extra_mib", "MiB");
    per_byte.print("fs_read_file_64mib_peak_per_file_byte", "x");
    hud.close_input();
    return hud.wait_exit() == 0 ? 0 : 1;
}

#pragma once
// Turns Google Benchmark runs into figure lines, "name value unit": CPU milliseconds per second
// of audio, from the CPU time of an iteration and the audio seconds it processed (the counter
// "audio_s" each benchmark sets).

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

namespace corvane::bench {

class FigureReporter final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed_ = true;
                continue;
            }
            const auto audio = run.counters.find("audio_s");
            if (audio == run.counters.end() || run.iterations == 0) continue;
            const double cpu_s_per_iteration = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const double ms_per_audio_s = cpu_s_per_iteration * 1000.0 / audio->second.value;
            std::printf("%s %.4g ms/s\n", run.benchmark_name().c_str(), ms_per_audio_s);
            std::fflush(stdout);
        }
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    bool failed_ = false;
};

inline int run_figures(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

}  // namespace corvane::bench

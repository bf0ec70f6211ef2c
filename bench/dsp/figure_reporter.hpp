#pragma once
// Turns Google Benchmark runs into figure lines, "name value unit": CPU milliseconds per second
// of audio, from the CPU time of an iteration and the audio seconds it processed (the counter
// "audio_s" each benchmark sets).
//
// With repetitions, each figure is the median over them, followed by the run count and the range,
// and a ratio of two figures is taken repetition by repetition: with random interleaving the k-th
// repetitions of both ran in the same round, so a machine that gets busier mid-run moves both.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace corvane::bench {

// A ratio line: `name` is the figure `over` divided by the figure `under`.
struct FigureRatio {
    std::string name;
    std::string over;
    std::string under;
};

struct FigureOptions {
    int repetitions = 1;  // unless the command line sets --benchmark_repetitions
    std::vector<FigureRatio> ratios;
};

class FigureReporter final : public benchmark::BenchmarkReporter {
public:
    explicit FigureReporter(std::vector<FigureRatio> ratios) : ratios_(std::move(ratios)) {}

    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed_ = true;
                continue;
            }
            if (run.run_type != Run::RT_Iteration) continue;
            const auto audio = run.counters.find("audio_s");
            if (audio == run.counters.end() || run.iterations == 0) continue;
            const double cpu_s_per_iteration = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.function_name;
            figures_[name].push_back(cpu_s_per_iteration * 1000.0 / audio->second.value);
        }
    }

    void Finalize() override {
        // In name order: with random interleaving, the order they finish in means nothing.
        for (const auto& [name, values] : figures_) print(name, values, "ms/s");
        for (const auto& r : ratios_) {
            const auto over = figures_.find(r.over);
            const auto under = figures_.find(r.under);
            if (over == figures_.end() || under == figures_.end()) continue;
            std::vector<double> ratios;
            for (std::size_t k = 0; k < std::min(over->second.size(), under->second.size()); ++k) {
                ratios.push_back(over->second[k] / under->second[k]);
            }
            print(r.name, ratios, "x");
        }
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    static void print(const std::string& name, std::vector<double> values, const char* unit) {
        if (values.empty()) return;
        std::ranges::sort(values);
        const std::size_t n = values.size();
        const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
        if (n == 1) {
            std::printf("%s %.4g %s\n", name.c_str(), median, unit);
        } else {
            std::printf("%s %.4g %s (median of %zu, %.4g-%.4g)\n", name.c_str(), median, unit, n, values.front(),
                        values.back());
        }
        std::fflush(stdout);
    }

    std::vector<FigureRatio> ratios_;
    std::map<std::string, std::vector<double>> figures_;
    bool failed_ = false;
};

inline int run_figures(int argc, char** argv, FigureOptions options = {}) {
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](std::string_view flag) {
        return std::ranges::any_of(args, [&](const char* a) { return std::string_view(a).starts_with(flag); });
    };
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(options.repetitions);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (options.repetitions > 1 && !given("--benchmark_repetitions")) args.insert(args.begin() + 1, repetitions.data());
    if (!given("--benchmark_enable_random_interleaving")) args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    FigureReporter reporter(std::move(options.ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.failed() ? 1 : 0;
}

}  // namespace corvane::bench

// CPU cost of the capture threads' own work per second of audio: device buffers (10 ms) to mono
// floats, the microphone diagnostics, and 20 ms chunks through the sinc resampler to 16 kHz.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/capture/capture_resampler.hpp"
#include "audio/capture/chunk_assembler.hpp"
#include "audio/dsp/downmix.hpp"
#include "audio/capture/mic_capture.hpp"
#include "audio/capture/mic_diagnostics.hpp"
#include "common/log.hpp"
#include "dsp/figure_reporter.hpp"

namespace {

using namespace corvane;

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kFrames = 480;  // 10 ms

template <class T>
std::vector<T> stereo_tone(double scale) {
    std::vector<T> out(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i) {
        const double v = scale * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate);
        out[2 * i] = static_cast<T>(v);
        out[2 * i + 1] = static_cast<T>(v * 0.5);
    }
    return out;
}

std::unique_ptr<audio::ChunkResampler> resampler() {
    auto r = audio::sinc_resampler_factory()(kRate, audio::chunk_size_for(kRate));
    return r ? std::move(*r) : nullptr;
}

// The microphone: 16-bit stereo buffers through the callback, the hand-over, the diagnostics
// and the chunker.
void mic_48k_stereo_i16(benchmark::State& state) {
    const auto buffer = stereo_tone<std::int16_t>(16000.0);
    auto [tx, rx] = make_handover<std::vector<float>>(audio::kMicHandoverCapacity);
    audio::ChunkAssembler assembler(audio::chunk_size_for(kRate), resampler(), audio::kMicTarget, "mic");
    audio::MicDiagnostics diagnostics("bench", kRate, std::chrono::steady_clock::now());
    std::vector<float> mono;
    for (auto _ : state) {
        for (int b = 0; b < 100; ++b) {
            audio::on_mic_data_i16(buffer, 2, tx);
            (void)rx.receive_for(std::chrono::milliseconds(0), mono);
            diagnostics.observe(mono, std::chrono::steady_clock::now());
            assembler.append(mono);
            while (auto chunk = assembler.next_chunk()) benchmark::DoNotOptimize(chunk->data());
        }
    }
    state.counters["audio_s"] = benchmark::Counter(1.0);
}

// The loopback: float stereo packets averaged and chunked.
void loopback_48k_stereo_f32(benchmark::State& state) {
    const auto packet = stereo_tone<float>(0.5);
    audio::ChunkAssembler assembler(audio::chunk_size_for(kRate), resampler(), "bench", "loopback");
    for (auto _ : state) {
        for (int b = 0; b < 100; ++b) {
            assembler.append(audio::downmix_to_mono(packet, 2));
            while (auto chunk = assembler.next_chunk()) benchmark::DoNotOptimize(chunk->data());
        }
    }
    state.counters["audio_s"] = benchmark::Counter(1.0);
}

BENCHMARK(mic_48k_stereo_i16)->Unit(benchmark::kMillisecond);
BENCHMARK(loopback_48k_stereo_f32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The diagnostics' log lines are not part of the figure.
    corvane::log::replace_for_tests(std::make_shared<corvane::log::MemorySink>(),
                                    corvane::log::LevelFilter(corvane::log::Level::Error));
    return corvane::bench::run_figures(argc, argv);
}

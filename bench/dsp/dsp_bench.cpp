// CPU cost of the microphone processing chain and of each stage, per second of audio, with
// libsoxr doing the same rate conversions as the anchor. RNNoise and the whole chain are measured
// on the program's route and on the reference route (RNNoise as it ran before its SIMD build),
// interleaved in one run, with their ratio.

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cstdio>
#include <vector>

#include "audio/dsp/denoiser.hpp"
#include "audio/dsp/mixer.hpp"
#include "audio/dsp/processor.hpp"
#include "audio/dsp/resampler.hpp"
#include "audio/dsp/rnnoise/simd_rnnoise.hpp"
#include "dsp/figure_reporter.hpp"
#include "dsp/reference_rnnoise.hpp"
#include "speech_like.hpp"
#include "vad/session.hpp"

namespace {

using namespace corvane;

// Ten seconds of noisy speech-like signal at a rate.
std::vector<float> noisy_speech(double rate) {
    const auto n = static_cast<std::size_t>(rate * 10.0);
    auto s = audio::testing::speech_like(n, rate, 0.5);
    const auto noise = audio::testing::white_noise(n, 0.02, 11);
    for (std::size_t i = 0; i < n; ++i) s[i] += noise[i];
    return s;
}

void set_audio(benchmark::State& state, double seconds_per_iteration) {
    state.counters["audio_s"] = benchmark::Counter(seconds_per_iteration);
}

// The program's chain with another denoiser in it.
Result<audio::AudioProcessor> processor_with(Result<std::unique_ptr<audio::Denoiser>> denoiser) {
    auto vad = vad::new_vad_session(16000, audio::mic_vad_config());
    auto up = audio::SincResampler::create(3.0, audio::mic_frame_len);
    auto down = audio::SincResampler::create(1.0 / 3.0, audio::upsampled_chunk_len);
    if (!vad || !up || !down || !denoiser) return fail("build the processor");
    return audio::AudioProcessor(std::move(*vad), std::make_unique<audio::SincResampler>(std::move(*up)),
                                 std::make_unique<audio::SincResampler>(std::move(*down)), std::move(*denoiser));
}

void run_processor(benchmark::State& state, Result<audio::AudioProcessor> p) {
    if (!p) {
        state.SkipWithError("processor");
        return;
    }
    const auto in = noisy_speech(16000.0);
    const std::size_t frames = in.size() / audio::mic_frame_len;
    std::uint32_t fallbacks = 0;
    std::size_t k = 0;
    for (int warm = 0; warm < 20; ++warm, ++k) {
        (void)audio::process_mic_frame(*p, {in.data() + (k % frames) * 1600, 1600}, fallbacks, nullptr);
    }
    for (auto _ : state) {
        auto out = audio::process_mic_frame(*p, {in.data() + (k++ % frames) * 1600, 1600}, fallbacks, nullptr);
        benchmark::DoNotOptimize(out);
    }
    if (fallbacks != 0 || p->underruns() != 0) state.SkipWithError("processor fell back or underran");
    set_audio(state, 0.1);
}

void processor_cpu_ms_per_audio_s(benchmark::State& state) { run_processor(state, audio::AudioProcessor::create()); }
void reference_processor_cpu_ms_per_audio_s(benchmark::State& state) {
    run_processor(state, processor_with(bench::make_reference_rnnoise_denoiser()));
}

void resample(benchmark::State& state, double ratio, std::size_t chunk, double in_rate) {
    auto r = audio::SincResampler::create(ratio, chunk);
    if (!r) {
        state.SkipWithError("resampler");
        return;
    }
    const auto in = noisy_speech(in_rate);
    const std::size_t chunks = in.size() / chunk;
    std::size_t k = 0;
    for (auto _ : state) {
        auto out = r->process({in.data() + (k++ % chunks) * chunk, chunk});
        benchmark::DoNotOptimize(out);
    }
    set_audio(state, static_cast<double>(chunk) / in_rate);
}

void resample_16k_to_48k_cpu_ms_per_audio_s(benchmark::State& state) { resample(state, 3.0, 1600, 16000.0); }
void resample_48k_to_16k_cpu_ms_per_audio_s(benchmark::State& state) { resample(state, 1.0 / 3.0, 4800, 48000.0); }

void soxr_resample(benchmark::State& state, double in_rate, double out_rate, std::size_t chunk) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_t soxr = soxr_create(in_rate, out_rate, 1, &error, &io, &quality, &runtime);
    if (soxr == nullptr || error != nullptr) {
        state.SkipWithError("soxr_create");
        return;
    }
    const auto in = noisy_speech(in_rate);
    const std::size_t chunks = in.size() / chunk;
    std::vector<float> out(chunk * 4);
    std::size_t k = 0;
    for (auto _ : state) {
        std::size_t done = 0;
        soxr_process(soxr, in.data() + (k++ % chunks) * chunk, chunk, nullptr, out.data(), out.size(), &done);
        benchmark::DoNotOptimize(done);
    }
    soxr_delete(soxr);
    set_audio(state, static_cast<double>(chunk) / in_rate);
}

void soxr_16k_to_48k_cpu_ms_per_audio_s(benchmark::State& state) { soxr_resample(state, 16000.0, 48000.0, 1600); }
void soxr_48k_to_16k_cpu_ms_per_audio_s(benchmark::State& state) { soxr_resample(state, 48000.0, 16000.0, 4800); }

void run_rnnoise(benchmark::State& state, Result<std::unique_ptr<audio::Denoiser>> d) {
    if (!d) {
        state.SkipWithError("denoiser");
        return;
    }
    auto in = noisy_speech(48000.0);
    for (float& v : in) v *= 32768.0F;
    const std::size_t blocks = in.size() / 480;
    std::vector<float> out(480);
    std::size_t k = 0;
    for (auto _ : state) {
        for (int b = 0; b < 10; ++b) {
            (*d)->process_frame(std::span<const float, 480>(in.data() + (k++ % blocks) * 480, 480),
                                std::span<float, 480>(out.data(), 480));
        }
        benchmark::DoNotOptimize(out.data());
    }
    set_audio(state, 0.1);
}

void rnnoise_cpu_ms_per_audio_s(benchmark::State& state) { run_rnnoise(state, audio::make_rnnoise_denoiser()); }
void reference_rnnoise_cpu_ms_per_audio_s(benchmark::State& state) {
    run_rnnoise(state, bench::make_reference_rnnoise_denoiser());
}
void rnnoise_baseline_build_cpu_ms_per_audio_s(benchmark::State& state) {
    run_rnnoise(state, audio::rnnoise::make_denoiser(audio::rnnoise::Build::baseline));
}

void detect_frame_cpu_ms_per_audio_s(benchmark::State& state) {
    auto s = vad::new_vad_session(16000, audio::mic_vad_config());
    if (!s) {
        state.SkipWithError("vad");
        return;
    }
    const auto in = noisy_speech(16000.0);
    const std::size_t frames = in.size() / 512;
    std::size_t k = 0;
    for (auto _ : state) {
        auto d = vad::detect_frame(*s, {in.data() + (k++ % frames) * 512, 512});
        benchmark::DoNotOptimize(d);
    }
    set_audio(state, 512.0 / 16000.0);
}

void encode_linear16_cpu_ms_per_audio_s(benchmark::State& state) {
    const auto mic = noisy_speech(16000.0);
    const std::vector<float> stereo = audio::interleave_stereo({mic.data(), 1600}, {mic.data() + 1600, 1600});
    for (auto _ : state) {
        auto bytes = audio::encode_linear16(stereo);
        benchmark::DoNotOptimize(bytes);
    }
    set_audio(state, 0.1);
}

void interleave_stereo_cpu_ms_per_audio_s(benchmark::State& state) {
    const auto mic = noisy_speech(16000.0);
    for (auto _ : state) {
        auto st = audio::interleave_stereo({mic.data(), 1600}, {mic.data() + 1600, 1600});
        benchmark::DoNotOptimize(st);
    }
    set_audio(state, 0.1);
}

BENCHMARK(processor_cpu_ms_per_audio_s);
BENCHMARK(reference_processor_cpu_ms_per_audio_s);
BENCHMARK(resample_16k_to_48k_cpu_ms_per_audio_s);
BENCHMARK(resample_48k_to_16k_cpu_ms_per_audio_s);
BENCHMARK(rnnoise_cpu_ms_per_audio_s);
BENCHMARK(reference_rnnoise_cpu_ms_per_audio_s);
BENCHMARK(rnnoise_baseline_build_cpu_ms_per_audio_s);
BENCHMARK(detect_frame_cpu_ms_per_audio_s);
BENCHMARK(encode_linear16_cpu_ms_per_audio_s);
BENCHMARK(interleave_stereo_cpu_ms_per_audio_s);
BENCHMARK(soxr_48k_to_16k_cpu_ms_per_audio_s);
BENCHMARK(soxr_16k_to_48k_cpu_ms_per_audio_s);

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::run_figures(
        argc, argv,
        {.repetitions = 7,
         .ratios = {{"rnnoise_over_reference_route", "rnnoise_cpu_ms_per_audio_s", "reference_rnnoise_cpu_ms_per_audio_s"},
                    {"processor_over_reference_route", "processor_cpu_ms_per_audio_s",
                     "reference_processor_cpu_ms_per_audio_s"}}});
}

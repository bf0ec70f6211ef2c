#include "vad/filterbank.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <numbers>

#include "vad/simd.hpp"

namespace corvane::vad {

namespace {

// FFTW's planner is not thread-safe; only executing a plan is.
std::mutex& planner_mutex() {
    static std::mutex mu;
    return mu;
}

[[noreturn]] void fft_failed() {
    std::fputs("FFT processing failed\n", stderr);
    std::abort();
}

}  // namespace

void detail::PlanDeleter::operator()(fftwf_plan_s* plan) const {
    const std::lock_guard lock(planner_mutex());
    fftwf_destroy_plan(plan);
}

std::vector<float> hann_window(std::size_t n) {
    std::vector<float> w(n);
    constexpr float two_pi = 2.0F * std::numbers::pi_v<float>;
    const auto nf = static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float arg = (static_cast<float>(i) * two_pi) / nf;
        w[i] = 0.5F * (1.0F - std::cos(arg));
    }
    return w;
}

std::expected<Filterbank, VadError> new_filterbank(std::uint32_t sample_rate) {
    std::size_t n = 0;
    switch (sample_rate) {
        case 8000: n = 256; break;
        case 16000: n = 512; break;
        default: return std::unexpected(VadError(UnsupportedSampleRate{sample_rate}));
    }
    Filterbank fb;
    fb.sample_rate = sample_rate;
    fb.n = n;
    fb.window = hann_window(n);
    {
        // The arrays only give the planner their alignment; FFTW_ESTIMATE does not touch them.
        FftwFloats in(fftwf_alloc_real(n));
        FftwComplex out(fftwf_alloc_complex(n / 2 + 1));
        const std::lock_guard lock(planner_mutex());
        fb.plan.reset(fftwf_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE));
    }
    if (!fb.plan) fft_failed();
    return fb;
}

FrameBuffers allocate_frame_buffers(const Filterbank& fb) {
    FrameBuffers b;
    b.n = fb.n;
    b.windowed.reset(fftwf_alloc_real(fb.n));
    b.spectrum.reset(fftwf_alloc_complex(fb.n / 2 + 1));
    if (!b.windowed || !b.spectrum) fft_failed();
    return b;
}

void frame_features(const Filterbank& fb, std::span<const float> frame, FrameBuffers& buffers) {
    if (buffers.n != fb.n || frame.size() != fb.n || !fb.plan) fft_failed();
    std::copy(frame.begin(), frame.end(), buffers.windowed.get());
    apply_window(std::span<float>(buffers.windowed.get(), fb.n), fb.window);
    fftwf_execute_dft_r2c(fb.plan.get(), buffers.windowed.get(), buffers.spectrum.get());
}

}  // namespace corvane::vad

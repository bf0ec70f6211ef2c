#pragma once
// The spectral filter bank: per sample rate the analysis window, a real-input FFT plan made once,
// and the steps that turn a frame into its spectrum.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include <fftw3.h>

#include "vad/error.hpp"

namespace corvane::vad {

inline constexpr std::size_t band_count = 8;

struct BandBins {
    std::size_t start;  // included
    std::size_t end;    // excluded
};

// The same bins at both rates: one bin spans 31.25 Hz either way.
inline constexpr std::array<BandBins, band_count> band_bins = {{
    {3, 6}, {6, 12}, {12, 19}, {19, 32}, {32, 51}, {51, 77}, {77, 108}, {108, 128},
}};
inline constexpr std::size_t analysed_bins = 128;

namespace detail {
struct PlanDeleter {
    void operator()(fftwf_plan_s* plan) const;
};
struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
}  // namespace detail

using FftPlan = std::unique_ptr<fftwf_plan_s, detail::PlanDeleter>;
using FftwFloats = std::unique_ptr<float[], detail::FftwFree>;
using FftwComplex = std::unique_ptr<fftwf_complex[], detail::FftwFree>;

struct Filterbank {
    std::uint32_t sample_rate = 0;
    std::size_t n = 0;           // FFT size = frame length
    std::vector<float> window;   // periodic Hann, n values
    FftPlan plan;                // forward real-input FFT of size n
};

// The work buffers of one session, sized from the plan: the windowed frame (n floats) and the
// spectrum (n/2 + 1 complex values). FFTW needs no further scratch for this transform.
struct FrameBuffers {
    FftwFloats windowed;
    FftwComplex spectrum;
    std::size_t n = 0;
};

[[nodiscard]] std::expected<Filterbank, VadError> new_filterbank(std::uint32_t sample_rate);

// w[i] = 0.5 * (1 - cos(2*pi*i / n)), single precision; w[0] = 0 and the last value is not 0.
[[nodiscard]] std::vector<float> hann_window(std::size_t n);

[[nodiscard]] FrameBuffers allocate_frame_buffers(const Filterbank& fb);

// Copies the frame into the windowed buffer, applies the window and runs the FFT into the
// spectrum buffer. Buffers that do not fit the plan are a broken invariant and abort.
void frame_features(const Filterbank& fb, std::span<const float> frame, FrameBuffers& buffers);

}  // namespace corvane::vad

#pragma once
// Band-limited sinc resampling of one channel in fixed input chunks.
//
// Settings (fixed): 128 taps at the input rate, cutoff 0.95 of the lower Nyquist frequency,
// 128 oversampled filter phases between input samples, squared Blackman-Harris window, and linear
// interpolation between the two nearest oversampled phases.
//
// Timing: output sample n stands for input time n / ratio minus half the filter, so the output
// is delayed by 64 input samples (64 * ratio output samples) and no output is held back: after k
// chunks of C samples exactly ceil(k * C * ratio) samples have come out. The ratio is kept as an
// exact fraction, so the count per call never drifts (16 kHz -> 48 kHz with 1600-sample chunks
// gives 4800 every call).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/error.hpp"

namespace corvane::audio {

// What the processor and the capture threads need of a resampler: one fixed-size chunk in,
// one channel out (valid until the next call).
class ChunkResampler {
public:
    virtual ~ChunkResampler() = default;
    [[nodiscard]] virtual Result<std::span<const float>> process(std::span<const float> chunk) = 0;
    [[nodiscard]] virtual std::size_t chunk_size() const = 0;
};

struct SincSettings {
    static constexpr std::size_t sinc_len = 128;
    static constexpr double cutoff = 0.95;
    static constexpr std::size_t oversampling = 128;
    static constexpr double window_coefficients[4] = {0.35875, 0.48829, 0.14128, 0.01168};
};

class SincResampler final : public ChunkResampler {
public:
    // ratio = output rate / input rate.
    [[nodiscard]] static Result<SincResampler> create(double ratio, std::size_t chunk_size);

    // Exactly chunk_size() samples in; a chunk of another length is refused and changes nothing.
    [[nodiscard]] Result<std::span<const float>> process(std::span<const float> chunk) override;
    [[nodiscard]] std::size_t chunk_size() const override { return chunk_; }

    [[nodiscard]] double ratio() const { return ratio_; }
    // Largest number of samples one call can return.
    [[nodiscard]] std::size_t max_output_len() const { return out_.size(); }
    // Delay of the output behind the input, in output samples.
    [[nodiscard]] double delay_output_samples() const {
        return static_cast<double>(SincSettings::sinc_len / 2) * ratio_;
    }

private:
    SincResampler() = default;

    double ratio_ = 1.0;
    std::size_t chunk_ = 0;
    // The rate ratio as num_/den_: each output advances the input position by den_/num_ samples.
    std::uint64_t num_ = 1;
    std::uint64_t den_ = 1;
    // (oversampling + 1) phases of sinc_len taps; phase s is the filter shifted by s/oversampling.
    std::vector<float> phases_;
    // When the ratio's numerator is small, output positions fall on only num_ distinct
    // fractions: the two phases around each, already interpolated, one row per fraction.
    std::vector<float> blended_;
    // sinc_len samples of history followed by the current chunk.
    std::vector<float> buffer_;
    std::vector<float> out_;
    // Input position of the next output, relative to the current chunk: whole samples plus
    // pos_rem_ / num_.
    std::uint64_t pos_int_ = 0;
    std::uint64_t pos_rem_ = 0;
};

}  // namespace corvane::audio

#pragma once
// Collects mono samples at the device rate and cuts them into fixed chunks of N input samples,
// each resampled to 16 kHz (or passed on as is when the device already runs at 16 kHz).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/dsp/resampler.hpp"
#include "audio/dsp/wire_format.hpp"
#include "common/error.hpp"

namespace corvane::audio {

inline constexpr std::uint32_t kCaptureRate = kStreamRate;

// N: 20 ms of input, at least 160 samples.
[[nodiscard]] constexpr std::size_t chunk_size_for(std::uint32_t rate) {
    return rate / 50 < 160 ? 160 : rate / 50;
}

// Makes the resampler for one channel, a fixed input chunk and ratio 16000 / rate.
using ResamplerFactory =
    std::function<Result<std::unique_ptr<ChunkResampler>>(std::uint32_t rate, std::size_t chunk)>;

class ChunkAssembler {
public:
    // `resampler` empty: chunks pass unchanged. Resampler failures are logged under `log_target`
    // as "<label> resampler failed (drop #<count>)" on the first and every 1000th.
    ChunkAssembler(std::size_t chunk, std::unique_ptr<ChunkResampler> resampler, std::string_view log_target,
                   std::string_view label);

    void append(std::span<const float> mono);
    // The next chunk while at least N samples are pending; a chunk the resampler fails on is
    // dropped and the next N are tried.
    [[nodiscard]] std::optional<std::vector<float>> next_chunk();
    // Every chunk the pending samples make, in order.
    [[nodiscard]] std::vector<std::vector<float>> ready_chunks();

    [[nodiscard]] std::size_t pending() const { return pending_.size() - start_; }
    [[nodiscard]] std::uint64_t failures() const { return failures_; }

private:
    std::size_t n_;
    std::unique_ptr<ChunkResampler> resampler_;
    std::string_view log_target_;
    std::string_view label_;
    std::vector<float> pending_;
    std::size_t start_ = 0;  // samples of pending_ already taken
    std::uint64_t failures_ = 0;
};

}  // namespace corvane::audio

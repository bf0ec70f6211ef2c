#include "audio/capture/chunk_assembler.hpp"

#include <limits>

#include "common/log.hpp"

namespace corvane::audio {

ChunkAssembler::ChunkAssembler(std::size_t chunk, std::unique_ptr<ChunkResampler> resampler,
                               std::string_view log_target, std::string_view label)
    : n_(chunk), resampler_(std::move(resampler)), log_target_(log_target), label_(label) {
    pending_.reserve(8192);
}

void ChunkAssembler::append(std::span<const float> mono) {
    // Taken samples are dropped from the front only now and then, not on every chunk.
    if (start_ > 0 && start_ >= pending_.size() / 2) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    pending_.insert(pending_.end(), mono.begin(), mono.end());
}

std::optional<std::vector<float>> ChunkAssembler::next_chunk() {
    while (pending() >= n_) {
        std::span<const float> input(pending_.data() + start_, n_);
        start_ += n_;
        if (!resampler_) return std::vector<float>(input.begin(), input.end());
        auto out = resampler_->process(input);
        if (out) return std::vector<float>(out->begin(), out->end());
        if (failures_ < std::numeric_limits<std::uint64_t>::max()) ++failures_;
        if (failures_ == 1 || failures_ % 1000 == 0) {
            log::warn(log_target_, "{} resampler failed (drop #{})", label_, failures_);
        }
    }
    return std::nullopt;
}

std::vector<std::vector<float>> ChunkAssembler::ready_chunks() {
    std::vector<std::vector<float>> out;
    while (auto chunk = next_chunk()) out.push_back(std::move(*chunk));
    return out;
}

}  // namespace corvane::audio

#include "audio/dsp/downmix.hpp"

namespace corvane::audio {

std::vector<float> downmix_to_mono(std::span<const float> interleaved, std::uint16_t channels) {
    if (channels < 2) return {interleaved.begin(), interleaved.end()};
    const std::size_t frames = interleaved.size() / channels;
    std::vector<float> mono(frames);
    const float scale = static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0F;
        for (std::size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
        mono[f] = sum / scale;
    }
    return mono;
}

}  // namespace corvane::audio

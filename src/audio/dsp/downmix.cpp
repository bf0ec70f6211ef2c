#include "audio/dsp/downmix.hpp"

#include <cmath>

namespace corvane::audio {
namespace {

// A float device can deliver NaN or infinity (a driver fault, a broken plug-in). One such
// sample would stay in the denoiser's and the detector's state for the rest of the capture, so
// it becomes silence here, where device samples first become ours.
float finite_or_silence(float v) { return std::isfinite(v) ? v : 0.0F; }

}  // namespace

std::vector<float> downmix_to_mono(std::span<const float> interleaved, std::uint16_t channels) {
    if (channels < 2) {
        std::vector<float> mono(interleaved.size());
        for (std::size_t i = 0; i < interleaved.size(); ++i) mono[i] = finite_or_silence(interleaved[i]);
        return mono;
    }
    const std::size_t frames = interleaved.size() / channels;
    std::vector<float> mono(frames);
    const float scale = static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0F;
        for (std::size_t c = 0; c < channels; ++c) sum += finite_or_silence(interleaved[f * channels + c]);
        mono[f] = finite_or_silence(sum / scale);
    }
    return mono;
}

}  // namespace corvane::audio

#include "audio/dsp/levels.hpp"

#include <cmath>

namespace corvane::audio {

float level_dbfs(std::span<const float> frame) {
    if (frame.empty()) return -100.0F;
    double sum = 0;
    for (float x : frame) sum += static_cast<double>(x) * static_cast<double>(x);
    const double rms = std::sqrt(sum / static_cast<double>(frame.size()));
    if (rms < 1e-10) return -100.0F;
    return static_cast<float>(20.0 * std::log10(rms));
}

}  // namespace corvane::audio

#include "audio/dsp/mixer.hpp"

#include <algorithm>
#include <cmath>

namespace corvane::audio {

namespace {
thread_local std::uint32_t dither_state = dither_seed;
constexpr float two_pow_minus_32 = 0x1p-32F;
}  // namespace

std::vector<float> interleave_stereo(std::span<const float> left, std::span<const float> right) {
    // A right frame shorter than the left is the caller's mistake; its missing samples are
    // silence rather than a read past its end.
    std::vector<float> out(2 * left.size(), 0.0F);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[2 * i] = left[i];
        if (i < right.size()) out[2 * i + 1] = right[i];
    }
    return out;
}

std::vector<std::uint8_t> encode_linear16(std::span<const float> samples) {
    std::vector<std::uint8_t> out(2 * samples.size());
    std::uint32_t state = dither_state;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float c = std::clamp(samples[i], -1.0F, 1.0F);  // a NaN passes through unchanged
        const std::uint32_t d = xorshift32(state);
        const std::uint32_t e = xorshift32(d);
        state = e;
        const float y = (static_cast<float>(d) * two_pow_minus_32 - static_cast<float>(e) * two_pow_minus_32) + c * 32767.0F;
        std::int16_t v = 0;
        if (!std::isnan(y)) {
            const float r = std::clamp(std::round(y), -32768.0F, 32767.0F);  // halves away from zero
            v = static_cast<std::int16_t>(r);
        }
        const auto u = static_cast<std::uint16_t>(v);
        out[2 * i] = static_cast<std::uint8_t>(u & 0xFFU);
        out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    dither_state = state;
    return out;
}

}  // namespace corvane::audio

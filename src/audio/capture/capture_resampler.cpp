#include "audio/capture/capture_resampler.hpp"

namespace corvane::audio {

ResamplerFactory sinc_resampler_factory() {
    return [](std::uint32_t rate, std::size_t chunk) -> Result<std::unique_ptr<ChunkResampler>> {
        if (rate == 0) return fail("cannot resample from a rate of 0 Hz");
        auto made = SincResampler::create(static_cast<double>(kCaptureRate) / static_cast<double>(rate), chunk);
        if (!made) return std::unexpected(made.error());
        return std::unique_ptr<ChunkResampler>(std::make_unique<SincResampler>(std::move(*made)));
    };
}

}  // namespace corvane::audio

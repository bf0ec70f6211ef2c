// Writes the RNNoise equality fixture through the reference route:
//   cmake --build --preset release --target rnnoise_fixture_writer
//   build/release/bench/dsp/rnnoise_fixture_writer tests/unit/audio/dsp/fixtures/rnnoise_reference.bin
// Only needed again if the fixture's input changes; the reference route itself does not.

#include <cstdio>

#include <fmt/format.h>

#include "dsp/reference_rnnoise.hpp"
#include "rnnoise_fixture.hpp"

int main(int argc, char** argv) {
    using namespace corvane;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FIXTURE\n", argv[0]);
        return 2;
    }
    auto d = bench::make_reference_rnnoise_denoiser();
    if (!d) {
        std::fprintf(stderr, "%s\n", fmt::format("{:#}", d.error()).c_str());
        return 1;
    }
    audio::testing::RnnoiseFixture f{audio::testing::rnnoise_fixture_input(), {}};
    f.output.resize(f.input.size());
    constexpr std::size_t frame = audio::denoise_frame_len;
    for (std::size_t at = 0; at + frame <= f.input.size(); at += frame) {
        (*d)->process_frame(std::span<const float, frame>(f.input.data() + at, frame),
                            std::span<float, frame>(f.output.data() + at, frame));
    }
    if (!audio::testing::write_rnnoise_fixture(argv[1], f)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

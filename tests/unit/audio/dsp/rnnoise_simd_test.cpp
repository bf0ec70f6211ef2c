#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/dsp/rnnoise/simd_rnnoise.hpp"
#include "rnnoise_fixture.hpp"

namespace corvane::audio::rnnoise {
namespace {

std::vector<Build> builds_here() {
    std::vector<Build> builds{Build::baseline};
    if (build_for_this_processor() == Build::sse41) builds.push_back(Build::sse41);
    return builds;
}

std::vector<float> denoise_all(Denoiser& d, const std::vector<float>& in) {
    std::vector<float> out(in.size());
    for (std::size_t at = 0; at + denoise_frame_len <= in.size(); at += denoise_frame_len) {
        d.process_frame(std::span<const float, denoise_frame_len>(in.data() + at, denoise_frame_len),
                        std::span<float, denoise_frame_len>(out.data() + at, denoise_frame_len));
    }
    return out;
}

// Today's output, kept from the reference route, against every build this processor runs: the SIMD
// module sums in a different order, so samples may differ, but by no more than 0.03 of a 16-bit step.
TEST(RnnoiseSimd, EveryBuildStaysWithinThreeHundredthsOfAStepOfTheReferenceRoute) {
    const auto fixture = testing::read_rnnoise_fixture(CORVANE_RNNOISE_FIXTURE);
    ASSERT_TRUE(fixture) << "unreadable fixture " << CORVANE_RNNOISE_FIXTURE;
    ASSERT_EQ(fixture->input, testing::rnnoise_fixture_input()) << "the fixture was written from another input";
    // The reference output is denoised: it is far from its input, so a pass-through cannot match it.
    double moved = 0.0;
    for (std::size_t i = 0; i < fixture->input.size(); ++i) moved = std::max(moved, std::abs(double{fixture->output[i]} - double{fixture->input[i]}));
    ASSERT_GT(moved, 1000.0);

    for (const Build build : builds_here()) {
        auto d = make_denoiser(build);
        ASSERT_TRUE(d) << fmt::format("{:#}", d.error());
        const auto out = denoise_all(**d, fixture->input);
        double worst = 0.0;
        std::size_t worst_at = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double diff = std::abs(double{out[i]} - double{fixture->output[i]});
            if (diff > worst) {
                worst = diff;
                worst_at = i;
            }
        }
        EXPECT_LE(worst, 0.03) << build_name(build) << " build, sample " << worst_at;
    }
}

TEST(RnnoiseBuildChoice, TheSse41BuildOnlyWhereTheProcessorHasIt) {
    EXPECT_EQ(choose_build(true), Build::sse41);
    EXPECT_EQ(choose_build(false), Build::baseline);
    __builtin_cpu_init();
    const bool has = __builtin_cpu_supports("sse4.1") != 0;
    EXPECT_EQ(build_for_this_processor(), has ? Build::sse41 : Build::baseline);
    EXPECT_EQ(make_instance(Build::sse41).has_value(), has);
    EXPECT_TRUE(make_instance(Build::baseline).has_value());
}

TEST(RnnoiseModule, AFrameAddressOutsideTheMemoryTrapsAndSpendsTheInstance) {
    for (const Build build : builds_here()) {
        auto m = make_instance(build);
        ASSERT_TRUE(m);
        std::uint32_t state = 0;
        std::uint32_t out = 0;
        ASSERT_EQ((*m)->create_state(state), Trap::none);
        ASSERT_EQ((*m)->malloc(480 * sizeof(float), out), Trap::none);
        ASSERT_NE(state, 0U);
        const auto end = static_cast<std::uint32_t>((*m)->memory().size());
        float vad = 0.0F;
        EXPECT_EQ((*m)->process_frame(state, out, end - 16, vad), Trap::out_of_bounds) << build_name(build);
        EXPECT_EQ((*m)->process_frame(state, out, out, vad), Trap::other) << "a trapped instance refuses calls";

        auto fresh = make_instance(build);
        ASSERT_TRUE(fresh);
        ASSERT_EQ((*fresh)->create_state(state), Trap::none);
        ASSERT_EQ((*fresh)->malloc(480 * sizeof(float), out), Trap::none);
        EXPECT_EQ((*fresh)->process_frame(state, 0xFFFFFF00U, out, vad), Trap::out_of_bounds) << "a store far beyond";
    }
}

TEST(RnnoiseModule, MemoryGrowsWhenTheModuleAsksForMoreAndStopsAtItsLimit) {
    auto m = make_instance(Build::baseline);
    ASSERT_TRUE(m);
    const std::uint64_t pages = (*m)->memory_pages();
    std::uint32_t big = 0;
    // Twice the memory the module starts with.
    const auto size = static_cast<std::uint32_t>(2 * pages * 65536);
    ASSERT_EQ((*m)->malloc(size, big), Trap::none);
    ASSERT_NE(big, 0U);
    EXPECT_GT((*m)->memory_pages(), pages + size / 65536 / 2);
    ASSERT_GE((*m)->memory().size(), std::size_t{big} + size);
    std::memset((*m)->memory().data() + big, 0x5A, size);

    // The module's memory is capped at 2 GiB: a 3 GiB request fails without a trap.
    std::uint32_t huge = 1;
    EXPECT_EQ((*m)->malloc(3U << 30, huge), Trap::none);
    EXPECT_EQ(huge, 0U);

    // The denoiser's own state is untouched by all this.
    std::uint32_t state = 0, in = 0, out = 0;
    ASSERT_EQ((*m)->create_state(state), Trap::none);
    ASSERT_EQ((*m)->malloc(480 * sizeof(float), in), Trap::none);
    ASSERT_EQ((*m)->malloc(480 * sizeof(float), out), Trap::none);
    float vad = -1.0F;
    EXPECT_EQ((*m)->process_frame(state, out, in, vad), Trap::none);
    EXPECT_GE(vad, 0.0F);
    EXPECT_EQ(static_cast<unsigned char>((*m)->memory()[big + size - 1]), 0x5AU);
}

// A module that denoises by halving, and traps on its second frame.
class TrapsOnSecondFrame final : public Instance {
public:
    explicit TrapsOnSecondFrame(int& calls) : calls_(calls) {}
    Trap malloc(std::uint32_t bytes, std::uint32_t& address) override {
        address = next_;
        next_ += bytes;
        return Trap::none;
    }
    Trap create_state(std::uint32_t& state) override {
        state = 8;
        return Trap::none;
    }
    Trap process_frame(std::uint32_t, std::uint32_t out, std::uint32_t in, float& vad) override {
        if (++calls_ == 2) return Trap::out_of_bounds;
        for (std::size_t i = 0; i < denoise_frame_len; ++i) {
            float v = 0;
            std::memcpy(&v, memory_.data() + in + i * 4, 4);
            v *= 0.5F;
            std::memcpy(memory_.data() + out + i * 4, &v, 4);
        }
        vad = 0.75F;
        return Trap::none;
    }
    std::span<std::byte> memory() override { return memory_; }
    std::uint64_t memory_pages() const override { return 1; }

private:
    int& calls_;
    std::uint32_t next_ = 16;
    std::vector<std::byte> memory_ = std::vector<std::byte>(65536);
};

TEST(RnnoiseSimd, AfterATrapTheMicrophoneGoesOnUnfiltered) {
    int calls = 0;
    auto d = make_denoiser(std::make_unique<TrapsOnSecondFrame>(calls));
    ASSERT_TRUE(d);
    std::vector<float> in(denoise_frame_len), out(denoise_frame_len);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
    const auto frame = [&] {
        return (*d)->process_frame(std::span<const float, denoise_frame_len>(in), std::span<float, denoise_frame_len>(out));
    };
    EXPECT_EQ(frame(), 0.75F);
    EXPECT_EQ(out[100], 50.0F);
    EXPECT_EQ(frame(), 0.0F);
    EXPECT_EQ(out, in);
    std::ranges::fill(out, -1.0F);
    EXPECT_EQ(frame(), 0.0F);
    EXPECT_EQ(out, in);
    EXPECT_EQ(calls, 2) << "a trapped module is not called again";
}

}  // namespace
}  // namespace corvane::audio::rnnoise

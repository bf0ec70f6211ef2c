#include <gtest/gtest.h>

#include <limits>
#include <numeric>

#include "audio/capture/chunk_assembler.hpp"
#include "audio/capture/mic_capture.hpp"
#include "audio/dsp/downmix.hpp"
#include "capture_test_support.hpp"
#include "common/handover_queue.hpp"
#include "log_capture.hpp"

namespace corvane::audio {
namespace {

TEST(Downmix, AveragesWholeFramesAndDropsAnIncompleteOne) {
    const std::vector<float> stereo7{0.1F, 0.3F, -1.0F, 1.0F, 0.5F, 0.25F, 0.9F};
    EXPECT_EQ(downmix_to_mono(stereo7, 2), (std::vector<float>{0.2F, 0.0F, 0.375F}));
    const std::vector<float> three{0.3F, 0.6F, 0.9F, 0.0F, 0.0F, 0.3F};
    auto mono = downmix_to_mono(three, 3);
    ASSERT_EQ(mono.size(), 2U);
    EXPECT_FLOAT_EQ(mono[0], 0.6F);
    EXPECT_FLOAT_EQ(mono[1], 0.1F);
    // Mono (and a device claiming no channels) passes unchanged.
    EXPECT_EQ(downmix_to_mono(stereo7, 1), stereo7);
    EXPECT_EQ(downmix_to_mono(stereo7, 0), stereo7);
}

TEST(Downmix, SamplesThatAreNotFiniteBecomeSilence) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float big = std::numeric_limits<float>::max();
    struct Case {
        std::vector<float> in;
        std::uint16_t channels;
        std::vector<float> out;
    };
    const Case cases[] = {
        {{0.5F, nan, -inf, inf, -0.25F}, 1, {0.5F, 0.0F, 0.0F, 0.0F, -0.25F}},
        {{nan, 0.5F, inf, -inf, 0.25F, 0.25F}, 2, {0.25F, 0.0F, 0.25F}},
        {{big, big}, 2, {0.0F}},  // the sum overflows
    };
    for (const auto& c : cases) EXPECT_EQ(downmix_to_mono(c.in, c.channels), c.out) << c.channels;
}

TEST(Downmix, IntegerSamplesScaleByTwoToThe15th) {
    EXPECT_EQ(sample_to_float(std::int16_t{-32768}), -1.0F);
    EXPECT_EQ(sample_to_float(std::int16_t{16384}), 0.5F);
    EXPECT_EQ(sample_to_float(std::uint16_t{0}), -1.0F);
    EXPECT_EQ(sample_to_float(std::uint16_t{32768}), 0.0F);
    EXPECT_EQ(sample_to_float(std::uint16_t{49152}), 0.5F);
}

TEST(ChunkSize, TwentyMillisecondsWithAFloorOf160) {
    const std::pair<std::uint32_t, std::size_t> cases[] = {
        {48000, 960}, {44100, 882}, {16000, 320}, {8000, 160}, {7999, 160}, {4000, 160}, {0, 160}};
    for (const auto& [rate, n] : cases) EXPECT_EQ(chunk_size_for(rate), n) << rate;
}

TEST(ChunkAssembler, CutsExactChunksAndKeepsTheRest) {
    ChunkAssembler a(320, nullptr, kMicTarget, "mic");
    std::vector<float> input(1000);
    std::iota(input.begin(), input.end(), 0.0F);
    a.append(std::span(input).first(700));
    a.append(std::span(input).subspan(700));
    std::vector<float> joined;
    int chunks = 0;
    while (auto c = a.next_chunk()) {
        EXPECT_EQ(c->size(), 320U);
        joined.insert(joined.end(), c->begin(), c->end());
        ++chunks;
    }
    EXPECT_EQ(chunks, 3);
    EXPECT_EQ(a.pending(), 40U);
    EXPECT_TRUE(std::equal(joined.begin(), joined.end(), input.begin()));
}

TEST(ChunkAssembler, ResamplerFailuresDropTheChunkAndAreLoggedOnTheFirstAndEvery1000th) {
    corvane::testing::LogCapture logs;
    ChunkAssembler a(160, std::make_unique<testing::FailingResampler>(), kMicTarget, "mic");
    const std::vector<float> block(160 * 2000, 0.5F);
    a.append(block);
    EXPECT_FALSE(a.next_chunk().has_value());
    EXPECT_EQ(a.failures(), 2000U);
    EXPECT_EQ(a.pending(), 0U);
    EXPECT_EQ(logs.messages(log::Level::Warn, kMicTarget),
              (std::vector<std::string>{"mic resampler failed (drop #1)", "mic resampler failed (drop #1000)",
                                        "mic resampler failed (drop #2000)"}));
}

}  // namespace
}  // namespace corvane::audio

namespace corvane::audio {
namespace {

TEST(HandoverQueue, DropsWhenFullAndDeliversWhatIsQueuedBeforeClosing) {
    auto [tx, rx] = make_handover<int>(2);
    EXPECT_TRUE(tx.try_send(1));
    EXPECT_TRUE(tx.try_send(2));
    EXPECT_FALSE(tx.try_send(3));  // full: dropped, never waited for
    int got = 0;
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(0), got), HandoverStatus::Item);
    EXPECT_EQ(got, 1);
    EXPECT_TRUE(tx.try_send(4));
    { auto gone = std::move(tx); }  // the last sender goes
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(0), got), HandoverStatus::Item);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(0), got), HandoverStatus::Item);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(50), got), HandoverStatus::Closed);
}

TEST(HandoverQueue, TimesOutWhileSendersLiveAndRefusesOnceTheReceiverIsGone) {
    auto [tx, rx] = make_handover<int>(4);
    auto copy = tx;
    int got = 0;
    EXPECT_EQ(rx.receive_for(std::chrono::milliseconds(10), got), HandoverStatus::Timeout);
    { auto gone = std::move(rx); }
    EXPECT_FALSE(copy.try_send(1));
}

}  // namespace
}  // namespace corvane::audio

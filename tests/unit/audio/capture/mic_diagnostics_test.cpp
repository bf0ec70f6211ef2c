#include <gtest/gtest.h>

#include <cmath>

#include "audio/capture/mic_capture.hpp"
#include "audio/capture/mic_diagnostics.hpp"
#include "capture_test_support.hpp"
#include "log_capture.hpp"

namespace corvane::audio {
namespace {

using Clock = MicDiagnostics::Clock;
using std::chrono::milliseconds;

// Feeds 10 ms buffers of one level at a nominal 48 kHz, with a clock the test controls.
struct Feeder {
    explicit Feeder(std::uint32_t rate = 48000) : diag("s-1", rate, t) {}
    void feed(float level, int count = 1, std::size_t samples = 480, milliseconds step = milliseconds(10)) {
        for (int i = 0; i < count; ++i) {
            t += step;
            std::vector<float> b(samples, level);
            diag.observe(b, t);
        }
    }
    Clock::time_point t{};
    MicDiagnostics diag;
};

TEST(MicDiagnostics, PeakIgnoresNanAndDecibelsHaveAFloor) {
    const std::vector<float> b{0.1F, NAN, -0.7F, 0.2F};
    EXPECT_EQ(buffer_peak(b), 0.7F);
    EXPECT_EQ(buffer_peak({}), 0.0F);
    EXPECT_EQ(peak_db(1e-5F), -100.0);
    EXPECT_EQ(peak_db(0.0F), -100.0);
    EXPECT_NEAR(peak_db(0.5F), -6.0206, 1e-3);
}

TEST(MicDiagnostics, FirstNonSilentBufferCountsTheSilentOnesBefore) {
    corvane::testing::LogCapture logs;
    Feeder f;
    f.feed(0.0F, 20);
    f.feed(1e-4F, 5);  // exactly the threshold is still silence
    f.feed(0.25F);
    f.feed(0.5F);  // only the first one is reported
    EXPECT_EQ(logs.messages(log::Level::Info, kMicTarget),
              (std::vector<std::string>{"[mic] session=s-1 first non-silent buffer after 25 silent buffers: max|amp|=0.2500"}));
}

TEST(MicDiagnostics, ProlongedSilenceWarnsOncePerStretchAndNeverBeforeSpeech) {
    corvane::testing::LogCapture logs;
    Feeder f;
    f.feed(0.0F, 1500);  // 15 s of silence from the start: no warning
    EXPECT_TRUE(logs.messages(log::Level::Warn, kMicTarget).empty());

    f.feed(0.3F);
    f.feed(0.0F, 999);  // 9.99 s after the last sound
    EXPECT_TRUE(logs.messages(log::Level::Warn, kMicTarget).empty());
    f.feed(0.0F, 1500);  // passes 10 s, then goes on
    const std::string warning = "[mic] session=s-1 prolonged silence: no audio above threshold for 10s";
    EXPECT_EQ(logs.messages(log::Level::Warn, kMicTarget), std::vector<std::string>{warning});

    f.feed(0.3F);  // re-armed by the next sound
    f.feed(0.0F, 2500);
    EXPECT_EQ(logs.messages(log::Level::Warn, kMicTarget), (std::vector<std::string>{warning, warning}));
}

TEST(MicDiagnostics, RateDriftBeyondTwoPercentWarnsEachWindow) {
    corvane::testing::LogCapture logs;
    Feeder f;
    f.feed(0.3F, 1500, 456);  // 15 s at 45600 samples/s: 5 % slow
    const auto warns = logs.messages(log::Level::Warn, kMicTarget);
    ASSERT_EQ(warns.size(), 3U);
    EXPECT_EQ(warns[0], "[mic] session=s-1 sample rate drift detected: observed 45600Hz vs configured 48000Hz (5.0% drift)");

    logs.clear();
    Feeder exact;
    exact.feed(0.3F, 1500, 475);  // 1 % slow: within the limit
    EXPECT_TRUE(logs.messages(log::Level::Warn, kMicTarget).empty());
}

TEST(MicDiagnostics, LevelSnapshotEveryHundredBuffers) {
    corvane::testing::LogCapture logs;
    Feeder f;
    f.feed(0.5F, 50);
    f.feed(0.25F, 50);
    f.feed(1e-5F, 100);
    f.feed(0.0F, 99);
    EXPECT_EQ(logs.messages(log::Level::Trace, kMicTarget),
              (std::vector<std::string>{
                  "[mic] session=s-1 level snapshot: total_buffers=100 window_max|amp|=0.5000 (-6.0 dB)",
                  "[mic] session=s-1 level snapshot: total_buffers=200 window_max|amp|=0.0000 (-100.0 dB)"}));
}

}  // namespace
}  // namespace corvane::audio

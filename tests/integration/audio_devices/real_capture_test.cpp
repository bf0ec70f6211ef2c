// Tones played into the test sound server's virtual devices, captured by the loopback and
// microphone threads with the program's own backends and resampler.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "audio/capture/loopback_capture.hpp"
#include "audio/capture/mic_capture.hpp"
#include "capture_test_support.hpp"
#include "common/log.hpp"
#include "log_capture.hpp"
#include "pulse_test_support.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using audio::testing::ChunkSink;

// Chunks until `samples` have arrived after the signal started, or `limit` passes.
std::vector<float> collect(ChunkSink& sink, std::size_t samples, std::chrono::milliseconds limit) {
    std::vector<float> all;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t onset = std::string::npos;
    while (std::chrono::steady_clock::now() < deadline) {
        auto item = sink.next(100ms);
        if (!item) continue;
        if (std::holds_alternative<ChunkSink::Closed>(*item)) break;
        const auto& chunk = std::get<std::vector<float>>(*item);
        EXPECT_GT(chunk.size(), 0U);
        all.insert(all.end(), chunk.begin(), chunk.end());
        if (onset == std::string::npos) {
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (std::fabs(all[i]) > 0.05F) {
                    onset = i;
                    break;
                }
            }
        }
        if (onset != std::string::npos && all.size() - onset >= samples) break;
    }
    return all;
}

constexpr double kHalfScaleRms = 0.5 / 1.4142135623730951;

TEST(RealLoopback, AToneIntoTheSpeakerArrivesAs16kHzChunks) {
    CORVANE_REQUIRE_PULSE();
    corvane::testing::LogCapture logs;
    TempDir dir;
    const auto tone = tone_file(dir.path(), 1000, 2.0, 0.5, 2);
    ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    std::thread thread([rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
        audio::run_loopback_capture(std::move(rx), "loop-test", std::move(chunks));
    });
    std::this_thread::sleep_for(300ms);
    Playback play(tone);
    const auto samples = collect(sink, 16000 + 3200, 10s);
    EXPECT_TRUE(play.wait());
    stop_tx.send();
    thread.join();

    const auto m = measure_tone(samples, 16000.0, 1.0);
    ASSERT_TRUE(m.found) << samples.size() << " samples";
    EXPECT_NEAR(m.frequency, 1000.0, 5.0);
    EXPECT_NEAR(m.rms, kHalfScaleRms, 0.05 * kHalfScaleRms);
    const auto infos = logs.messages(log::Level::Info, audio::kLoopbackTarget);
    EXPECT_EQ(infos, (std::vector<std::string>{"WASAPI system-wide loopback started; session=loop-test",
                                               "WASAPI capture: rate=48000 ch=2 bits=32",
                                               "WASAPI system-wide loopback stopped; session=loop-test"}));
    EXPECT_TRUE(logs.messages(log::Level::Error, audio::kLoopbackTarget).empty());
}

TEST(RealLoopback, NothingPlayingSendsNothingAndTheStopIsSeen) {
    CORVANE_REQUIRE_PULSE();
    ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    auto done = std::async(std::launch::async, [rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
        audio::run_loopback_capture(std::move(rx), "quiet", std::move(chunks));
    });
    EXPECT_FALSE(sink.next(1500ms).has_value());
    stop_tx.send();
    EXPECT_EQ(done.wait_for(2s), std::future_status::ready);
    auto end = sink.next(1s);
    ASSERT_TRUE(end);
    EXPECT_TRUE(std::holds_alternative<ChunkSink::Closed>(*end));
}

TEST(RealMic, AToneIntoTheMicrophoneArrivesByDefaultAndByName) {
    CORVANE_REQUIRE_PULSE();
    TempDir dir;
    const auto tone = tone_file(dir.path(), 440, 1.5, 0.5, 1);
    const std::optional<std::string> devices[] = {std::nullopt, "Virtual_Microphone"};
    for (const auto& device : devices) {
        ChunkSink sink;
        auto [stop_tx, stop_rx] = make_stop_signal();
        auto result = std::async(std::launch::async, [device, rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
            return audio::run_mic_capture(device, "mic-test", std::move(rx), std::move(chunks));
        });
        std::this_thread::sleep_for(300ms);
        Playback play(tone, "vmic_sink");
        const auto samples = collect(sink, 16000, 10s);
        EXPECT_TRUE(play.wait());
        stop_tx.send();
        auto r = result.get();
        ASSERT_TRUE(r) << r.error().message();
        const auto m = measure_tone(samples, 16000.0, 0.8);
        ASSERT_TRUE(m.found) << device.value_or("default") << ": " << samples.size() << " samples";
        EXPECT_NEAR(m.frequency, 440.0, 5.0);
        EXPECT_NEAR(m.rms, kHalfScaleRms, 0.05 * kHalfScaleRms);
    }
}

TEST(RealMic, AnUnknownNameIsNotFound) {
    CORVANE_REQUIRE_PULSE();
    corvane::testing::LogCapture logs;
    ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    auto r = audio::run_mic_capture("virtual_microphone", "mic-test", std::move(stop_rx), sink.take_sender());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "input device 'virtual_microphone' not found");
    EXPECT_EQ(logs.messages(log::Level::Error, audio::kMicTarget),
              std::vector<std::string>{"mic thread failed: input device 'virtual_microphone' not found"});
}

}  // namespace
}  // namespace corvane::testing

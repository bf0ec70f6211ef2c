#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "audio/capture/capture_resampler.hpp"
#include "audio/capture/loopback_capture.hpp"
#include "audio/capture/mic_capture.hpp"
#include "capture_test_support.hpp"
#include "log_capture.hpp"
#include "platform/backends.hpp"
#include "platform/fake/fake_audio_host.hpp"
#include "platform/fake/fake_loopback.hpp"

namespace corvane::audio {
namespace {

using platform::Direction;
using platform::SampleType;
using platform::StreamFormat;
using namespace std::chrono_literals;

// Upward zero crossings per second.
double tone_frequency(std::span<const float> s, double rate) {
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0F && s[i] >= 0.0F) ++crossings;
    }
    return crossings * rate / static_cast<double>(s.size());
}

float rms(std::span<const float> s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * static_cast<double>(v);
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// The program's own resampler through the microphone thread: 48 kHz stereo 16-bit in, 320
// samples per 960-sample chunk out, the tone intact.
TEST(CaptureDefaults, FortyEightKilohertzStereoMicrophoneComesOutAt16kHz) {
    auto mic = std::make_shared<platform::fake::FakeDevice>(Direction::Capture, "Mic", StreamFormat{2, 48000, SampleType::I16});
    auto host = std::make_shared<platform::fake::FakeAudioHost>();
    host->device_list = {mic};
    host->default_input = mic;
    platform::install_backends({host, nullptr, nullptr, nullptr});

    testing::ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    std::jthread t([rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
        mic_capture_thread(std::nullopt, "s", std::move(rx), std::move(chunks));
    });
    const StopSender stop = std::move(stop_tx);  // dropped before the join, also when an assertion returns
    ASSERT_TRUE(mic->wait_until_playing(5s));

    // One second of 1 kHz at half scale, both channels the same, in 10 ms buffers. A device
    // never runs ahead of real time; this feed does, so it waits for the chunks instead: the
    // callback drops buffers once 32 wait (a slow thread under a sanitizer and a busy machine
    // is that far behind in a fraction of a second), and a dropped buffer is a missing chunk.
    constexpr int kBuffers = 100;
    constexpr int kMostBuffersAhead = 16;
    std::vector<std::int16_t> buffer(960);
    std::vector<float> out;
    int chunks = 0;
    const auto take_chunk = [&] {
        auto item = sink.next();
        if (!item || !std::holds_alternative<std::vector<float>>(*item)) return false;
        const auto& chunk = std::get<std::vector<float>>(*item);
        EXPECT_EQ(chunk.size(), 320U);
        out.insert(out.end(), chunk.begin(), chunk.end());
        ++chunks;
        return true;
    };
    for (int b = 0; b < kBuffers; ++b) {
        for (int i = 0; i < 480; ++i) {
            const double t_s = (b * 480 + i) / 48000.0;
            const auto v = static_cast<std::int16_t>(std::lround(16384.0 * std::sin(2 * std::numbers::pi * 1000.0 * t_s)));
            buffer[static_cast<std::size_t>(2 * i)] = v;
            buffer[static_cast<std::size_t>(2 * i + 1)] = v;
        }
        ASSERT_TRUE(mic->push(std::span<const std::int16_t>(buffer)));
        while (b + 1 - 2 * chunks > kMostBuffersAhead) ASSERT_TRUE(take_chunk()) << "after " << chunks << " chunks";
    }
    while (chunks < kBuffers / 2) ASSERT_TRUE(take_chunk()) << "after " << chunks << " chunks";
    auto steady = std::span<const float>(out).subspan(1600);  // past the filter's delay
    EXPECT_NEAR(tone_frequency(steady, 16000.0), 1000.0, 10.0);
    EXPECT_NEAR(rms(steady), 0.5F / std::numbers::sqrt2_v<float>, 0.01F);
}

TEST(CaptureDefaults, MicThreadEntryLogsItsFailure) {
    corvane::testing::LogCapture logs;
    platform::install_backends({std::make_shared<platform::fake::FakeAudioHost>(), nullptr, nullptr, nullptr});
    testing::ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    mic_capture_thread(std::nullopt, "s", std::move(stop_rx), sink.take_sender());
    EXPECT_EQ(logs.messages(log::Level::Error, kMicTarget),
              std::vector<std::string>{"mic thread failed: no default input device"});
    EXPECT_TRUE(sink.drain_until_closed().empty());
}

TEST(CaptureDefaults, LoopbackRunsOnTheInstalledBackendWithTheSincResampler) {
    auto system = std::make_shared<platform::fake::FakeLoopbackSystem>();
    system->set_mix_format({44100, 2, 32});
    platform::install_backends({nullptr, system, nullptr, nullptr});
    testing::ChunkSink sink;
    auto [stop_tx, stop_rx] = make_stop_signal();
    std::jthread t([rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
        run_loopback_capture(std::move(rx), "s", std::move(chunks));
    });
    const StopSender stop = std::move(stop_tx);  // dropped before the join, also when an assertion returns
    ASSERT_TRUE(system->wait_for_call(platform::fake::LoopbackCall::Start, 5s));
    system->push_packet(std::vector<float>(882 * 2 * 4, 0.25F));
    std::size_t total = 0;
    for (int i = 0; i < 4; ++i) {
        auto item = sink.next();
        ASSERT_TRUE(item && std::holds_alternative<std::vector<float>>(*item));
        const auto n = std::get<std::vector<float>>(*item).size();
        EXPECT_NEAR(static_cast<double>(n), 882.0 * 16000.0 / 44100.0, 1.0);
        total += n;
    }
    EXPECT_EQ(total, static_cast<std::size_t>(std::ceil(4 * 882 * 16000.0 / 44100.0)));
}

}  // namespace
}  // namespace corvane::audio

#include <gtest/gtest.h>

#include <future>
#include <numeric>

#include "audio/capture/mic_capture.hpp"
#include "capture_test_support.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_audio_host.hpp"

namespace corvane::audio {
namespace {

using platform::Direction;
using platform::SampleType;
using platform::StreamFormat;
using platform::fake::FakeAudioHost;
using platform::fake::FakeDevice;
using namespace std::chrono_literals;

std::shared_ptr<FakeDevice> capture_device(std::string name, StreamFormat format = {1, 16000, SampleType::F32}) {
    return std::make_shared<FakeDevice>(Direction::Capture, std::move(name), format);
}

// One microphone thread over a fake host.
struct MicRun {
    explicit MicRun(std::shared_ptr<FakeAudioHost> h, std::optional<std::string> device = std::nullopt,
                    ResamplerFactory resampler = testing::every_third_factory())
        : host(std::move(h)) {
        auto [tx, rx] = make_stop_signal();
        stop = std::move(tx);
        MicCaptureEnvironment env{host, std::move(resampler), [] { return std::chrono::steady_clock::now(); }};
        result = std::async(std::launch::async, [env, device, rx = std::move(rx), chunks = sink.take_sender()]() mutable {
            return run_mic_capture_with(env, device, "session-1", std::move(rx), std::move(chunks));
        });
    }
    Result<void> finish() {
        stop.send();
        return result.get();
    }
    std::shared_ptr<FakeAudioHost> host;
    testing::ChunkSink sink;
    std::future<Result<void>> result;
    StopSender stop{nullptr};  // goes first, so a failed test still ends the thread
};

std::shared_ptr<FakeAudioHost> host_with_default(std::shared_ptr<FakeDevice> device) {
    auto host = std::make_shared<FakeAudioHost>();
    host->device_list = {device};
    host->default_input = device;
    return host;
}

TEST(MicCapture, SixteenKilohertzPassesThroughInChunksOf320) {
    auto mic = capture_device("Mic");
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    std::vector<float> input(960);
    std::iota(input.begin(), input.end(), 1.0F);
    for (std::size_t off = 0; off < input.size(); off += 120) {
        ASSERT_TRUE(mic->push(std::span<const float>(input).subspan(off, std::min<std::size_t>(120, input.size() - off))));
    }
    std::vector<float> got;
    for (int i = 0; i < 3; ++i) {
        auto item = run.sink.next();
        ASSERT_TRUE(item && std::holds_alternative<std::vector<float>>(*item));
        const auto& chunk = std::get<std::vector<float>>(*item);
        ASSERT_EQ(chunk.size(), 320U);
        got.insert(got.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(got, input);
    EXPECT_EQ(mic->last_config()->sample_rate, 16000U);
    ASSERT_TRUE(run.finish());
    EXPECT_TRUE(mic->wait_until_released(1s));
    EXPECT_TRUE(run.sink.drain_until_closed().empty());
}

TEST(MicCapture, StereoSixteenBitIsScaledAndAveragedBeforeResampling) {
    auto mic = capture_device("Stereo", {2, 48000, SampleType::I16});
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    EXPECT_EQ(mic->last_callback_type(), SampleType::I16);
    EXPECT_EQ(mic->last_config()->channels, 2);
    // 960 frames: left 16384 (0.5), right -8192 (-0.25): mean 0.125.
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 960; ++i) {
        frames.push_back(16384);
        frames.push_back(-8192);
    }
    ASSERT_TRUE(mic->push(std::span<const std::int16_t>(frames)));
    auto item = run.sink.next();
    ASSERT_TRUE(item && std::holds_alternative<std::vector<float>>(*item));
    EXPECT_EQ(std::get<std::vector<float>>(*item), std::vector<float>(320, 0.125F));
    ASSERT_TRUE(run.finish());
}

TEST(MicCapture, UnsignedSamplesAreCentred) {
    auto mic = capture_device("U16", {1, 16000, SampleType::U16});
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    const std::vector<std::uint16_t> samples(320, 49152);
    ASSERT_TRUE(mic->push(std::span<const std::uint16_t>(samples)));
    auto item = run.sink.next();
    ASSERT_TRUE(item && std::holds_alternative<std::vector<float>>(*item));
    EXPECT_EQ(std::get<std::vector<float>>(*item), std::vector<float>(320, 0.5F));
    ASSERT_TRUE(run.finish());
}

TEST(MicCapture, DeviceNamesMatchExactly) {
    auto host = std::make_shared<FakeAudioHost>();
    auto unreadable = capture_device("x");
    unreadable->name_result = std::unexpected(Error("name unavailable"));
    auto no_formats = capture_device("USB Mic");
    no_formats->formats = std::vector<StreamFormat>{};
    auto speaker = std::make_shared<FakeDevice>(Direction::Playback, "USB Mic", StreamFormat{2, 48000, SampleType::F32});
    auto wanted = capture_device("USB Mic");
    host->device_list = {unreadable, no_formats, speaker, wanted};
    host->default_input = capture_device("Default");

    {
        MicRun run(host, "USB Mic");
        ASSERT_TRUE(wanted->wait_until_playing(5s));
        EXPECT_EQ(no_formats->streams_built(), 0);
        EXPECT_EQ(speaker->streams_built(), 0);
        ASSERT_TRUE(run.finish());
    }
    for (const char* near_miss : {"usb mic", "USB Mic ", "USB"}) {
        MicRun run(host, near_miss);
        auto r = run.result.get();
        ASSERT_FALSE(r) << near_miss;
        EXPECT_EQ(r.error().message(), fmt::format("input device '{}' not found", near_miss));
        EXPECT_EQ(run.sink.drain_until_closed().size(), 0U);
    }
}

TEST(MicCapture, StartFailuresEndTheThreadWithTheirText) {
    struct Case {
        const char* what;
        std::function<void(FakeAudioHost&, FakeDevice&)> script;
        std::optional<std::string> device;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no default", [](FakeAudioHost& h, FakeDevice&) { h.default_input = nullptr; }, std::nullopt,
         "no default input device"},
        {"listing", [](FakeAudioHost& h, FakeDevice&) { h.list_error = Error("listing broke"); }, "Mic",
         "listing broke"},
        {"format", [](FakeAudioHost&, FakeDevice& d) { d.default_format = std::unexpected(Error("no format")); },
         std::nullopt, "no format"},
        {"sample type",
         [](FakeAudioHost&, FakeDevice& d) { d.default_format = StreamFormat{1, 48000, SampleType::I32}; },
         std::nullopt, "unsupported sample format: i32"},
        {"open", [](FakeAudioHost&, FakeDevice& d) { d.build_error = Error("device busy"); }, std::nullopt,
         "device busy"},
        {"start", [](FakeAudioHost&, FakeDevice& d) { d.play_error = Error("cannot start"); }, std::nullopt,
         "cannot start"},
    };
    for (const auto& c : cases) {
        auto mic = capture_device("Mic");
        auto host = host_with_default(mic);
        c.script(*host, *mic);
        MicRun run(host, c.device);
        auto r = run.result.get();
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().message(), c.text) << c.what;
        EXPECT_TRUE(run.sink.drain_until_closed().empty()) << c.what;  // the channel closes with the thread
    }
}

TEST(MicCapture, ResamplerConstructionFailureEndsTheThread) {
    auto mic = capture_device("Mic", {1, 44100, SampleType::F32});
    MicRun run(host_with_default(mic), std::nullopt,
               [](std::uint32_t, std::size_t) -> Result<std::unique_ptr<ChunkResampler>> {
                   return fail("bad ratio");
               });
    auto r = run.result.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "bad ratio");
    EXPECT_TRUE(mic->wait_until_released(1s));
}

TEST(MicCapture, StoppingDiscardsASmallRemainder) {
    auto mic = capture_device("Mic");
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    const std::vector<float> samples(500, 0.1F);
    ASSERT_TRUE(mic->push(std::span<const float>(samples)));
    auto first = run.sink.next();
    ASSERT_TRUE(first && std::holds_alternative<std::vector<float>>(*first));
    ASSERT_TRUE(run.finish());
    EXPECT_TRUE(run.sink.drain_until_closed().empty());  // the 180 left over never arrive
}

TEST(MicCapture, AGonePipelineDoesNotEndCaptureOnlyTheStopDoes) {
    auto mic = capture_device("Mic");
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    run.sink.close();
    const std::vector<float> samples(640, 0.1F);
    ASSERT_TRUE(mic->push(std::span<const float>(samples)));
    EXPECT_EQ(run.result.wait_for(200ms), std::future_status::timeout);
    EXPECT_TRUE(mic->playing());
    ASSERT_TRUE(run.finish());
}

TEST(MicCapture, StreamErrorsAreLoggedAndCaptureGoesOn) {
    corvane::testing::LogCapture logs;
    auto mic = capture_device("Mic");
    MicRun run(host_with_default(mic));
    ASSERT_TRUE(mic->wait_until_playing(5s));
    ASSERT_TRUE(mic->report_error(Error("buffer overrun")));
    EXPECT_EQ(logs.messages(log::Level::Error, kMicTarget),
              std::vector<std::string>{"audio device layer stream error: buffer overrun"});
    const std::vector<float> samples(320, 0.1F);
    ASSERT_TRUE(mic->push(std::span<const float>(samples)));
    auto item = run.sink.next();
    ASSERT_TRUE(item && std::holds_alternative<std::vector<float>>(*item));
    ASSERT_TRUE(run.finish());
}

}  // namespace
}  // namespace corvane::audio

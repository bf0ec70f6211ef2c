#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <numeric>

#include "audio/capture/loopback_capture.hpp"
#include "capture_test_support.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_loopback.hpp"

namespace corvane::audio {
namespace {

using platform::fake::FakeLoopbackSystem;
using platform::fake::LoopbackCall;
using platform::loopback::MixFormat;
using namespace std::chrono_literals;

struct LoopbackRun {
    explicit LoopbackRun(std::shared_ptr<FakeLoopbackSystem> s, ResamplerFactory resampler = testing::every_third_factory())
        : system(std::move(s)) {
        auto [tx, rx] = make_stop_signal();
        stop = std::move(tx);
        LoopbackCaptureEnvironment env{system, std::move(resampler)};
        done = std::async(std::launch::async, [env, rx = std::move(rx), chunks = sink.take_sender()]() mutable {
            run_loopback_capture_with(env, std::move(rx), "session-9", std::move(chunks));
        });
    }
    void finish() {
        stop.send();
        done.get();
    }
    std::shared_ptr<FakeLoopbackSystem> system;
    testing::ChunkSink sink;
    std::future<void> done;
    StopSender stop{nullptr};
};

std::shared_ptr<FakeLoopbackSystem> system_at(MixFormat format) {
    auto s = std::make_shared<FakeLoopbackSystem>();
    s->set_mix_format(format);
    return s;
}

std::vector<float> next_chunk(testing::ChunkSink& sink) {
    auto item = sink.next();
    if (!item || !std::holds_alternative<std::vector<float>>(*item)) {
        ADD_FAILURE() << "no chunk";
        return {};
    }
    return std::get<std::vector<float>>(*item);
}

TEST(LoopbackCapture, SixteenKilohertzMonoPassesUnchangedAndTheRunIsLogged) {
    corvane::testing::LogCapture logs;
    auto system = system_at({16000, 1, 32});
    LoopbackRun run(system);
    ASSERT_TRUE(system->wait_for_call(LoopbackCall::Start, 5s));
    std::vector<float> input(640);
    std::iota(input.begin(), input.end(), 0.0F);
    system->push_packet(std::vector<float>(input.begin(), input.begin() + 200));
    system->push_packet(std::vector<float>(input.begin() + 200, input.end()));
    auto a = next_chunk(run.sink);
    auto b = next_chunk(run.sink);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a, input);
    run.finish();
    EXPECT_TRUE(run.sink.drain_until_closed().empty());

    EXPECT_EQ(logs.messages(log::Level::Info, kLoopbackTarget),
              (std::vector<std::string>{"WASAPI system-wide loopback started; session=session-9",
                                        "WASAPI capture: rate=16000 ch=1 bits=32",
                                        "WASAPI system-wide loopback stopped; session=session-9"}));
    EXPECT_EQ(system->buffer_duration(), std::chrono::microseconds(100'000));
    // The calls in their order, and the releases in theirs.
    auto calls = system->calls();
    std::erase_if(calls, [](LoopbackCall c) {
        return c == LoopbackCall::NextPacketSize || c == LoopbackCall::GetBuffer || c == LoopbackCall::ReleaseBuffer;
    });
    EXPECT_EQ(calls, (std::vector<LoopbackCall>{
                         LoopbackCall::InitializeThread, LoopbackCall::CreateEnumerator,
                         LoopbackCall::DefaultRenderEndpoint, LoopbackCall::ActivateAudioClient,
                         LoopbackCall::MixFormat, LoopbackCall::InitializeLoopback, LoopbackCall::CreateEvent,
                         LoopbackCall::SetEventHandle, LoopbackCall::CaptureClient, LoopbackCall::Start,
                         LoopbackCall::Stop, LoopbackCall::ReleaseCaptureClient, LoopbackCall::ReleaseAudioClient,
                         LoopbackCall::ReleaseEndpoint, LoopbackCall::ReleaseEnumerator,
                         LoopbackCall::UninitializeThread}));
}

TEST(LoopbackCapture, StereoFramesAreAveragedBeforeResampling) {
    auto system = system_at({48000, 2, 32});
    LoopbackRun run(system);
    ASSERT_TRUE(system->wait_for_call(LoopbackCall::Start, 5s));
    std::vector<float> frames;
    for (int i = 0; i < 960; ++i) {
        frames.push_back(0.5F);
        frames.push_back(-0.25F);
    }
    system->push_packet(frames);
    EXPECT_EQ(next_chunk(run.sink), std::vector<float>(320, 0.125F));
    run.finish();
}

TEST(LoopbackCapture, SilentAndEmptyPacketsSendNothingAndStopStillEndsTheThread) {
    auto system = system_at({16000, 1, 32});
    LoopbackRun run(system);
    ASSERT_TRUE(system->wait_for_call(LoopbackCall::Start, 5s));
    for (int i = 0; i < 5; ++i) system->push_packet(std::vector<float>(320, 0.0F), true);
    system->push_empty_packet();
    ASSERT_TRUE(system->wait_until_drained(5s));
    EXPECT_FALSE(run.sink.next(150ms).has_value());
    run.finish();
    EXPECT_TRUE(run.sink.drain_until_closed().empty());
    auto calls = system->calls();
    EXPECT_EQ(std::ranges::count(calls, LoopbackCall::ReleaseBuffer), 6);
}

TEST(LoopbackCapture, CallFailuresEndTheThreadWithTheError) {
    for (auto step : {LoopbackCall::CreateEnumerator, LoopbackCall::DefaultRenderEndpoint,
                      LoopbackCall::ActivateAudioClient, LoopbackCall::MixFormat, LoopbackCall::InitializeLoopback,
                      LoopbackCall::CreateEvent, LoopbackCall::SetEventHandle, LoopbackCall::CaptureClient,
                      LoopbackCall::Start, LoopbackCall::GetBuffer, LoopbackCall::Stop}) {
        corvane::testing::LogCapture logs;
        auto system = system_at({16000, 1, 32});
        system->fail_at(step, Error("element not found"));
        LoopbackRun run(system);
        if (step == LoopbackCall::GetBuffer || step == LoopbackCall::Stop) {
            ASSERT_TRUE(system->wait_for_call(LoopbackCall::Start, 5s));
            system->push_packet(std::vector<float>(10, 0.2F));
        }
        if (step != LoopbackCall::GetBuffer) run.stop.send();
        run.done.get();
        EXPECT_TRUE(run.sink.drain_until_closed().empty());
        EXPECT_EQ(logs.messages(log::Level::Error, kLoopbackTarget),
                  std::vector<std::string>{"WASAPI loopback failed: element not found"})
            << static_cast<int>(step);
        for (const auto& line : logs.messages(log::Level::Info, kLoopbackTarget)) {
            EXPECT_EQ(line.find("stopped"), std::string::npos);
        }
        auto calls = system->calls();
        EXPECT_EQ(calls.back(), LoopbackCall::UninitializeThread);
    }
}

TEST(LoopbackCapture, ThreadInitialisationFailureEndsAtOnce) {
    corvane::testing::LogCapture logs;
    auto system = system_at({16000, 1, 32});
    system->fail_at(LoopbackCall::InitializeThread, Error("apartment busy"));
    LoopbackRun run(system);
    run.done.get();
    EXPECT_EQ(logs.messages(log::Level::Error, kLoopbackTarget), std::vector<std::string>{"CoInitializeEx: apartment busy"});
    EXPECT_EQ(system->calls(), std::vector<LoopbackCall>{LoopbackCall::InitializeThread});
    EXPECT_TRUE(run.sink.drain_until_closed().empty());
}

TEST(LoopbackCapture, ResamplerFailureIsALoopFailureWithoutStop) {
    corvane::testing::LogCapture logs;
    auto system = system_at({44100, 2, 32});
    LoopbackRun run(system, [](std::uint32_t, std::size_t) -> Result<std::unique_ptr<ChunkResampler>> {
        return fail("ratio out of range");
    });
    run.done.get();
    EXPECT_EQ(logs.messages(log::Level::Error, kLoopbackTarget),
              std::vector<std::string>{"WASAPI loopback failed: ratio out of range"});
    EXPECT_EQ(std::ranges::count(system->calls(), LoopbackCall::Stop), 0);
}

TEST(LoopbackCapture, OtherSampleWidthsAreRefused) {
    corvane::testing::LogCapture logs;
    auto system = system_at({48000, 2, 16});
    LoopbackRun run(system);
    run.done.get();
    EXPECT_EQ(logs.messages(log::Level::Error, kLoopbackTarget),
              std::vector<std::string>{"WASAPI loopback failed: unsupported mix format: 16 bits per sample, 2 channels"});
}

TEST(LoopbackCapture, AGonePipelineEndsCaptureNormally) {
    corvane::testing::LogCapture logs;
    auto system = system_at({16000, 1, 32});
    LoopbackRun run(system);
    ASSERT_TRUE(system->wait_for_call(LoopbackCall::Start, 5s));
    run.sink.close();
    system->push_packet(std::vector<float>(320, 0.4F));
    run.done.get();  // ends by itself
    auto calls = system->calls();
    ASSERT_GE(calls.size(), 3U);
    auto stop_at = std::ranges::find(calls, LoopbackCall::Stop);
    ASSERT_NE(stop_at, calls.end());
    EXPECT_EQ(*(stop_at - 1), LoopbackCall::ReleaseBuffer);
    const auto infos = logs.messages(log::Level::Info, kLoopbackTarget);
    EXPECT_EQ(infos.back(), "WASAPI system-wide loopback stopped; session=session-9");
    EXPECT_TRUE(logs.messages(log::Level::Error, kLoopbackTarget).empty());
}

}  // namespace
}  // namespace corvane::audio

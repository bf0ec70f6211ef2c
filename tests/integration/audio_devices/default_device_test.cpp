// The device lists against sound servers of the tests' own (scripts/pulse-test-server), whose
// defaults the tests change and which they restart: the server's default first, and the entry
// shown first is the device a capture records from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>

#include "audio/capture/mic_capture.hpp"
#include "capture_test_support.hpp"
#include "detection_test_support.hpp"
#include "env_scope.hpp"
#include "headless_driver.hpp"
#include "platform/audio_device.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "pulse_test_support.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using audio::testing::ChunkSink;

std::vector<std::string> names(const Result<std::vector<platform::DevicePtr>>& devices) {
    std::vector<std::string> out;
    if (!devices) {
        ADD_FAILURE() << devices.error().message();
        return out;
    }
    for (const auto& d : *devices) out.push_back(d->name().value_or("?"));
    return out;
}

template <class F>
bool comes_true(F holds, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A server of the test's own, used by this process's clients (each test runs in a process of
// its own), with two microphones of the same name: "twin_a" behind the virtual microphone's
// feed and "twin_b", made the default, behind a feed of its own; and a second speaker made the
// default sink.
class TwinMicrophones : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
        env.set("PULSE_SERVER", pulse.server());
        pulse.pactl({"load-module", "module-null-sink", "sink_name=twin_feed", "rate=48000", "channels=1",
                     "sink_properties=device.description=Twin_Feed"});
        pulse.pactl({"load-module", "module-remap-source", "source_name=twin_a", "master=vmic_sink.monitor",
                     "channels=1", "source_properties=device.description=Twin_Microphone"});
        pulse.pactl({"load-module", "module-remap-source", "source_name=twin_b", "master=twin_feed.monitor",
                     "channels=1", "source_properties=device.description=Twin_Microphone"});
        pulse.pactl({"load-module", "module-null-sink", "sink_name=vdesk", "sink_properties=device.description=Desk_Speaker"});
        pulse.pactl({"set-default-source", "twin_b"});
        pulse.pactl({"set-default-sink", "vdesk"});
    }

    EnvScope env;
    TempDir dir;
    PrivatePulse pulse{dir.path() / "server"};
};

const std::vector<std::string> kInputsTwinFirst{"Twin_Microphone", "Virtual_Microphone", "Twin_Microphone"};
const std::vector<std::string> kOutputsDeskFirst{"Desk_Speaker", "Virtual_Speaker", "Virtual_Mic_Feed", "Twin_Feed"};

TEST_F(TwinMicrophones, TheDefaultsComeFirstAndTheRestKeepTheServersOrder) {
    platform::pulse::PulseAudioHost host;
    EXPECT_EQ(names(platform::input_devices(host)), kInputsTwinFirst);
    EXPECT_EQ(names(platform::output_devices(host)), kOutputsDeskFirst);

    // Each listing asks the server anew: a changed default is seen at once.
    pulse.pactl({"set-default-source", "vmic"});
    pulse.pactl({"set-default-sink", "vspeaker"});
    EXPECT_EQ(names(platform::input_devices(host)),
              (std::vector<std::string>{"Virtual_Microphone", "Twin_Microphone", "Twin_Microphone"}));
    EXPECT_EQ(names(platform::output_devices(host)),
              (std::vector<std::string>{"Virtual_Speaker", "Virtual_Mic_Feed", "Twin_Feed", "Desk_Speaker"}));
}

// The lists are kept from the server's notices: what changed a moment ago is in the next answer.
TEST_F(TwinMicrophones, DevicesAddedOrRemovedSinceTheLastListingAreInTheNextOne) {
    platform::pulse::PulseAudioHost host;
    ASSERT_EQ(names(platform::input_devices(host)), kInputsTwinFirst);
    auto module = pulse.pactl({"load-module", "module-remap-source", "source_name=late_mic", "master=vmic_sink.monitor",
                               "channels=1", "source_properties=device.description=Late_Microphone"});
    while (!module.empty() && (module.back() == '\n' || module.back() == ' ')) module.pop_back();
    pulse.pactl({"load-module", "module-null-sink", "sink_name=late_sink", "sink_properties=device.description=Late_Speaker"});
    auto with_late = kInputsTwinFirst;
    with_late.push_back("Late_Microphone");
    auto outputs = kOutputsDeskFirst;
    outputs.push_back("Late_Speaker");
    EXPECT_EQ(names(platform::input_devices(host)), with_late);
    EXPECT_EQ(names(platform::output_devices(host)), outputs);

    // The rest in the server's order: the virtual microphone, then the twins as they were made.
    pulse.pactl({"set-default-source", "late_mic"});
    EXPECT_EQ(names(platform::input_devices(host)),
              (std::vector<std::string>{"Late_Microphone", "Virtual_Microphone", "Twin_Microphone", "Twin_Microphone"}));
    ASSERT_NE(host.default_input_device(), nullptr);
    EXPECT_EQ(host.default_input_device()->name().value_or(""), "Late_Microphone");

    pulse.pactl({"unload-module", module});
    const auto after = names(platform::input_devices(host));
    EXPECT_EQ(after.size(), 3U);
    EXPECT_EQ(std::ranges::count(after, "Late_Microphone"), 0);
    EXPECT_NE(host.default_input_device()->name().value_or(""), "Late_Microphone");
}

// The page shows the first entry as chosen while nothing is, and stores its name when the user
// picks it; either way the capture must hear the default microphone, not its namesake.
TEST_F(TwinMicrophones, TheFirstEntryByNameAndNoNameAtAllBothRecordTheDefault) {
    const auto tone = tone_file(dir.path(), 660, 3.0, 0.5, 1);
    const std::optional<std::string> choices[] = {"Twin_Microphone", std::nullopt};
    for (const auto& choice : choices) {
        ChunkSink sink;
        auto [stop_tx, stop_rx] = make_stop_signal();
        auto result = std::async(std::launch::async, [choice, rx = std::move(stop_rx), chunks = sink.take_sender()]() mutable {
            return audio::run_mic_capture(choice, "twin-test", std::move(rx), std::move(chunks));
        });
        std::vector<float> samples;
        ToneMeasure m;
        // Played again until heard: the capture may start after a first playback has ended.
        const bool heard = comes_true(
            [&] {
                Playback play(tone, "twin_feed");
                const auto until = std::chrono::steady_clock::now() + 4s;
                while (std::chrono::steady_clock::now() < until) {
                    auto item = sink.next(100ms);
                    if (!item || std::holds_alternative<ChunkSink::Closed>(*item)) continue;
                    const auto& chunk = std::get<std::vector<float>>(*item);
                    samples.insert(samples.end(), chunk.begin(), chunk.end());
                    m = measure_tone(samples, 16000.0, 0.5);
                    if (m.found) return true;
                }
                return false;
            },
            60s);
        stop_tx.send();
        auto r = result.get();
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_TRUE(heard) << choice.value_or("no name") << ": nothing of the default's feed in " << samples.size()
                           << " samples";
        EXPECT_NEAR(m.frequency, 660.0, 5.0) << choice.value_or("no name");
    }
}

TEST_F(TwinMicrophones, TheProgramAnswersBothListsDefaultFirst) {
    HeadlessDriver hud({{"PULSE_SERVER", pulse.server()},
                        {"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()}});
    hud.invoke(1, "audio_list_devices");
    hud.invoke(2, "audio_list_output_devices");
    auto inputs = hud.reply(1);
    auto outputs = hud.reply(2);
    ASSERT_TRUE(inputs && outputs) << hud.stderr_text();
    EXPECT_EQ((*inputs)["value"], Json(kInputsTwinFirst)) << inputs->dump();
    EXPECT_EQ((*outputs)["value"], Json(kOutputsDeskFirst)) << outputs->dump();
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// How many of the server's clients this process has open.
int own_clients(const PrivatePulse& pulse) {
    const auto listing = pulse.pactl({"list", "clients"});
    const std::string mark = "application.process.id = \"" + std::to_string(::getpid()) + "\"";
    int n = 0;
    for (auto at = listing.find(mark); at != std::string::npos; at = listing.find(mark, at + 1)) ++n;
    return n;
}

TEST_F(TwinMicrophones, OneKeptConnectionAnswersEveryListingAndIsMadeAgainAfterARestart) {
    platform::pulse::PulseAudioHost host;
    ASSERT_EQ(own_clients(pulse), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names(platform::input_devices(host)).size(), 3U);
        ASSERT_NE(host.default_input_device(), nullptr);
    }
    EXPECT_EQ(own_clients(pulse), 1) << "one connection kept for every query";

    pulse.stop();
    EXPECT_TRUE(comes_true([&] { return !host.devices(); })) << "a listing with no server fails";
    EXPECT_EQ(host.default_input_device(), nullptr);

    // The restarted server has its own defaults again: the virtual microphone and speaker.
    ASSERT_TRUE(pulse.start());
    env.set("PULSE_SERVER", pulse.server());
    EXPECT_TRUE(comes_true([&] { return host.devices().has_value(); }));
    EXPECT_EQ(names(platform::input_devices(host)), std::vector<std::string>{"Virtual_Microphone"});
    EXPECT_EQ(names(platform::output_devices(host)), (std::vector<std::string>{"Virtual_Speaker", "Virtual_Mic_Feed"}));
    EXPECT_EQ(own_clients(pulse), 1);
}

}  // namespace
}  // namespace corvane::testing

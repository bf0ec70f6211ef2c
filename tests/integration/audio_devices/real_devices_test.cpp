// Device lists, the microphone request and the output route against the test sound server.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "audio/capture/output_route.hpp"
#include "headless_driver.hpp"
#include "platform/audio_device.hpp"
#include "common/thread_priority.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "platform/linux/pulse_connection.hpp"
#include "platform/linux/pulse_form_factor.hpp"
#include "pulse_test_support.hpp"

namespace corvane::testing {
namespace {

std::vector<std::string> names(const Result<std::vector<platform::DevicePtr>>& devices) {
    std::vector<std::string> out;
    if (!devices) {
        ADD_FAILURE() << devices.error().message();
        return out;
    }
    for (const auto& d : *devices) out.push_back(d->name().value_or("?"));
    return out;
}

bool contains(const std::vector<std::string>& v, const std::string& s) { return std::ranges::find(v, s) != v.end(); }

TEST(RealDevices, ListsNameTheVirtualDevicesInTheirDirectionOnly) {
    CORVANE_REQUIRE_PULSE();
    platform::pulse::PulseAudioHost host;
    const auto capture = names(platform::input_devices(host));
    const auto playback = names(platform::output_devices(host));
    EXPECT_TRUE(contains(capture, "Virtual_Microphone"));
    EXPECT_FALSE(contains(capture, "Virtual_Speaker"));
    EXPECT_FALSE(contains(capture, "Monitor of Virtual_Speaker"));  // monitors are the loopback's
    EXPECT_TRUE(contains(playback, "Virtual_Speaker"));
    EXPECT_TRUE(contains(playback, "Virtual_Mic_Feed"));
    EXPECT_FALSE(contains(playback, "Virtual_Microphone"));

    auto mic = host.default_input_device();
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->name().value_or(""), "Virtual_Microphone");
    auto format = mic->default_input_format();
    ASSERT_TRUE(format);
    EXPECT_EQ(*format, (platform::StreamFormat{1, 48000, platform::SampleType::F32}));
}

// The connection's loop thread carries every captured buffer: it runs at audio scheduling
// wherever this process may have it (as a thread that asks for it here finds out).
TEST(RealDevices, TheSoundServerLoopThreadRunsAtAudioSchedulingWhereTheProcessMayHaveIt) {
    CORVANE_REQUIRE_PULSE();
    auto connection = platform::pulse::Connection::shared("corvane-test");
    ASSERT_TRUE(connection) << connection.error().message();
    ThreadPriority allowed = ThreadPriority::Unchanged;
    int probe_nice = 0;
    std::thread([&] {
        allowed = raise_audio_thread_priority();
        probe_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    }).join();

    std::vector<int> loop_nice;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "threaded-ml") continue;
        loop_nice.push_back(::getpriority(PRIO_PROCESS, static_cast<id_t>(std::stoi(task.path().filename().string()))));
    }
    ASSERT_FALSE(loop_nice.empty()) << "no loop thread found";
    for (int nice : loop_nice) {
        if (allowed == ThreadPriority::Raised) {
            EXPECT_EQ(nice, probe_nice);
        } else {
            EXPECT_GE(nice, probe_nice);
        }
    }
}

TEST(RealDevices, TheProgramAnswersDeviceCommandsFromTheServer) {
    CORVANE_REQUIRE_PULSE();
    TempDir dir;
    HeadlessDriver hud({{"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()}});
    hud.invoke(1, "audio_list_devices");
    hud.invoke(2, "audio_list_output_devices");
    hud.invoke(3, "audio_request_microphone_permission");
    auto inputs = hud.reply(1);
    auto outputs = hud.reply(2);
    auto request = hud.reply(3);
    ASSERT_TRUE(inputs && outputs && request) << hud.stderr_text();
    ASSERT_TRUE((*inputs)["ok"].get<bool>()) << inputs->dump();
    const auto in_names = (*inputs)["value"].get<std::vector<std::string>>();
    const auto out_names = (*outputs)["value"].get<std::vector<std::string>>();
    EXPECT_TRUE(contains(in_names, "Virtual_Microphone"));
    EXPECT_FALSE(contains(in_names, "Virtual_Speaker"));
    EXPECT_TRUE(contains(out_names, "Virtual_Speaker"));
    EXPECT_FALSE(contains(out_names, "Virtual_Microphone"));
    EXPECT_EQ((*request)["value"], Json(true));
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

TEST(RealDevices, WithoutAServerTheListsFailAndTheRequestStillSaysTrue) {
    CORVANE_REQUIRE_PULSE();
    TempDir dir;
    HeadlessDriver hud({{"PULSE_SERVER", "unix:" + (dir.path() / "no-server").string()},
                        {"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()}});
    hud.invoke(1, "audio_list_devices");
    hud.invoke(2, "audio_request_microphone_permission");
    auto list = hud.reply(1);
    auto request = hud.reply(2);
    ASSERT_TRUE(list && request) << hud.stderr_text();
    EXPECT_FALSE((*list)["ok"].get<bool>());
    EXPECT_EQ((*list)["error"]["kind"], "unknown");
    EXPECT_TRUE((*list)["error"]["message"].get<std::string>().starts_with("pa_context_connect: ")) << list->dump();
    EXPECT_EQ((*request)["value"], Json(true));
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

// A null sink made the default for the length of a test.
class DefaultSink {
public:
    DefaultSink(const std::string& name, const std::string& properties) {
        module_ = run_program({"pactl", "load-module", "module-null-sink", "sink_name=" + name,
                               "sink_properties='" + properties + "'"});
        while (!module_.empty() && (module_.back() == '\n' || module_.back() == ' ')) module_.pop_back();
        run_program({"pactl", "set-default-sink", name});
    }
    ~DefaultSink() {
        run_program({"pactl", "set-default-sink", "vspeaker"});
        if (!module_.empty()) run_program({"pactl", "unload-module", module_});
    }
    DefaultSink(const DefaultSink&) = delete;
    DefaultSink& operator=(const DefaultSink&) = delete;

private:
    std::string module_;
};

TEST(RealRoute, OnlyASinkDeclaredAsSpeakersIsNotIsolated) {
    CORVANE_REQUIRE_PULSE();
    platform::pulse::PulseEndpointProperties endpoints;
    // The virtual speaker declares nothing: isolated.
    EXPECT_EQ(audio::detect_output_route(endpoints), audio::OutputRoute::Isolated);
    {
        DefaultSink phones("vphones", "device.description=Virtual_Headphones device.form_factor=headphone");
        EXPECT_EQ(endpoints.default_render_form_factor().value_or(platform::FormFactor::Unknown),
                  platform::FormFactor::Headphones);
        EXPECT_EQ(audio::detect_output_route(endpoints), audio::OutputRoute::Isolated);
    }
    {
        DefaultSink speakers("vspeakers", "device.description=Virtual_Speakers device.form_factor=speaker");
        EXPECT_EQ(audio::detect_output_route(endpoints), audio::OutputRoute::Speakers);
    }
    EXPECT_EQ(audio::detect_output_route(endpoints), audio::OutputRoute::Isolated);
}

}  // namespace
}  // namespace corvane::testing

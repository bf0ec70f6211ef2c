#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "detection_test_support.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "platform/linux/pulse_capture_route.hpp"
#include "env_scope.hpp"

namespace corvane::platform::pulse {
namespace {

namespace fs = std::filesystem;
using testing::PrivatePulse;
using testing::TempDir;

// Queries bounded generously: the tests share a loaded machine.
constexpr std::chrono::seconds kGenerous{10};

template <class F>
auto eventually(F read, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto value = read();
    while (!value && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        value = read();
    }
    return value;
}

bool contains(const Result<std::vector<std::uint32_t>>& pids, std::uint32_t pid) {
    return pids && std::find(pids->begin(), pids->end(), pid) != pids->end();
}

// A sound server of the test's own that this process's clients use (each test runs in a process
// of its own).
class PrivateServer : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
        env.set("PULSE_SERVER", pulse.server());
    }
    testing::EnvScope env;
    TempDir dir;
    PrivatePulse pulse{dir.path() / "server"};
};

TEST_F(PrivateServer, DefaultDeviceByTheDeviceListsName) {
    PulseCaptureRoute route(kGenerous);
    EXPECT_EQ(route.default_capture_device_name(), "Virtual_Microphone");

    // A virtual meeting cable made the default input.
    pulse.pactl({"load-module", "module-remap-source", "source_name=cable", "master=vmic_sink.monitor", "channels=1",
                 "source_properties='device.description=\"CABLE Input (VB-Audio Virtual Cable)\"'"});
    pulse.pactl({"set-default-source", "cable"});
    EXPECT_EQ(route.default_capture_device_name(), "CABLE Input (VB-Audio Virtual Cable)");
}

TEST_F(PrivateServer, ReconnectsAfterTheServerRestarts) {
    PulseCaptureRoute route(kGenerous);
    ASSERT_EQ(route.default_capture_device_name(), "Virtual_Microphone");
    pulse.stop();
    EXPECT_EQ(eventually([&] { return route.default_capture_device_name() ? std::optional<bool>() : std::optional(true); }),
              true);
    EXPECT_FALSE(route.active_capture_pids());
    ASSERT_TRUE(pulse.start());
    EXPECT_EQ(eventually([&] { return route.default_capture_device_name(); }), "Virtual_Microphone");
}

TEST(NoSoundServer, NeverStartsOne) {
    TempDir dir;
    // No server anywhere: a client allowed to autostart would create one under this runtime folder.
    testing::EnvScope env{{"PULSE_SERVER", std::nullopt},
                          {"XDG_RUNTIME_DIR", dir.path().string()},
                          {"HOME", dir.path().string()},
                          {"XDG_CONFIG_HOME", (dir.path() / "config").string()}};
    PulseCaptureRoute route(kGenerous);
    EXPECT_FALSE(route.default_capture_device_name());
    EXPECT_FALSE(route.active_capture_pids());
    EXPECT_FALSE(fs::exists(dir.path() / "pulse" / "native"));
    EXPECT_FALSE(fs::exists(dir.path() / "pulse" / "pid"));
}

TEST_F(PrivateServer, OnlyRunningCaptureStreamsCountWithTheirProcess) {
    PulseCaptureRoute route(kGenerous);
    ASSERT_TRUE(route.active_capture_pids());
    EXPECT_FALSE(contains(route.active_capture_pids(), static_cast<std::uint32_t>(::getpid())));

    // A recorder of another process.
    const auto recorder = testing::program_copy("pacat", dir.path(), "zoom");
    testing::Child child({recorder.string(), "--record", "--latency-msec=50", "/dev/null"},
                         testing::environment_with({{"PULSE_SERVER", pulse.server()}}));
    const auto child_pid = static_cast<std::uint32_t>(child.pid());
    EXPECT_TRUE(eventually([&] { return contains(route.active_capture_pids(), child_pid) ? std::optional(true) : std::nullopt; }));

    // Our own stream, built paused: it counts only once it runs.
    PulseAudioHost host;
    auto mic = host.default_input_device();
    ASSERT_TRUE(mic);
    auto stream = mic->build_input_stream({1, 48000}, std::function<void(std::span<const float>)>([](auto) {}),
                                          [](const Error&) {});
    ASSERT_TRUE(stream) << stream.error().full();
    const auto self = static_cast<std::uint32_t>(::getpid());
    EXPECT_FALSE(contains(route.active_capture_pids(), self));
    ASSERT_TRUE((*stream)->play());
    EXPECT_TRUE(eventually([&] { return contains(route.active_capture_pids(), self) ? std::optional(true) : std::nullopt; }));

    child.stop();
    EXPECT_TRUE(eventually([&] { return contains(route.active_capture_pids(), child_pid) ? std::nullopt : std::optional(true); }));
}

// A meeting application recording what the speakers play (a sink's monitor, as a screen
// recording does) is not using a microphone; one recording the microphone beside it is.
TEST_F(PrivateServer, RecordingTheSpeakersMonitorIsNotAMicrophoneInUse) {
    PulseCaptureRoute route(kGenerous);
    const auto child_env = testing::environment_with({{"PULSE_SERVER", pulse.server()}});
    const auto monitor_recorder = testing::program_copy("pacat", dir.path(), "zoom");
    testing::Child on_monitor({monitor_recorder.string(), "--record", "--latency-msec=50", "--device=vspeaker.monitor", "/dev/null"},
                              child_env);
    const auto mic_recorder = testing::program_copy("pacat", dir.path(), "teams");
    testing::Child on_mic({mic_recorder.string(), "--record", "--latency-msec=50", "/dev/null"}, child_env);
    const auto monitor_pid = static_cast<std::uint32_t>(on_monitor.pid());
    const auto mic_pid = static_cast<std::uint32_t>(on_mic.pid());

    EXPECT_TRUE(eventually([&] { return contains(route.active_capture_pids(), mic_pid) ? std::optional(true) : std::nullopt; }));
    // The server has the monitor's recording running too.
    const std::string of_monitor = "application.process.id = \"" + std::to_string(monitor_pid) + "\"";
    ASSERT_TRUE(eventually([&] {
        return pulse.pactl({"list", "source-outputs"}).find(of_monitor) != std::string::npos ? std::optional(true)
                                                                                            : std::nullopt;
    }));
    const auto pids = route.active_capture_pids();
    ASSERT_TRUE(pids) << pids.error().full();
    EXPECT_TRUE(contains(pids, mic_pid));
    EXPECT_FALSE(contains(pids, monitor_pid));
}

}  // namespace
}  // namespace corvane::platform::pulse

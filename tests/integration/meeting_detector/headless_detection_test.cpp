// Meeting detection through the whole program, headless, in real time: the only test of this
// area that waits for the real periods.
#include <gtest/gtest.h>

#include <iostream>

#include "detection_test_support.hpp"
#include "headless_driver.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST(HeadlessMeetingDetection, AZoomProcessIsDetectedEngagedAndEnded) {
    TempDir dir;
    PrivatePulse pulse(dir.path() / "server");
    CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
    fs::create_directories(dir.path() / "data");
    HeadlessDriver hud({{"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()},
                        {"PULSE_SERVER", pulse.server()},
                        {"DISPLAY", ""}});

    hud.invoke(1, "start_meeting_detection");
    auto started = hud.reply(1, std::chrono::seconds(60));  // start-up is slow on a loaded machine
    ASSERT_TRUE(started) << hud.stderr_text();
    EXPECT_EQ(to_compact(*started), R"({"id":1,"ok":true,"value":null})");
    auto route = hud.event("audio-route-changed", std::chrono::seconds(60));
    ASSERT_TRUE(route) << hud.stderr_text();
    EXPECT_EQ(to_compact((*route)["payload"]), R"({"device_name":"Virtual_Microphone","is_virtual":false})");

    // A recorder under Zoom's Linux name, taking the default microphone.
    const auto zoom = program_copy("pacat", dir.path(), "zoom");
    const auto launched = Clock::now();
    std::optional<testing::Child> child(std::in_place,
                                        std::vector<std::string>{zoom.string(), "--record", "--latency-msec=50", "/dev/null"},
                                        testing::environment_with({{"PULSE_SERVER", pulse.server()}}));
    const auto pid = static_cast<std::uint32_t>(child->pid());
    const Json record = {{"app", "Zoom"}, {"bundle_id", "Zoom.exe"}, {"pid", pid}, {"url", nullptr}};

    auto detected = hud.event("meeting-app-detected", std::chrono::seconds(30));
    ASSERT_TRUE(detected) << hud.stderr_text();
    const double detect_s = seconds_since(launched);
    EXPECT_EQ((*detected)["payload"], record);
    auto engaged = hud.event("meeting-app-mic-engaged", std::chrono::seconds(30));
    ASSERT_TRUE(engaged) << hud.stderr_text();
    EXPECT_EQ((*engaged)["payload"], record);

    hud.invoke(2, "get_active_meeting_apps");
    auto listed = hud.reply(2, std::chrono::seconds(60));
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)["value"], Json::array({record}));

    child.reset();  // ends the recorder
    const auto killed = Clock::now();
    auto ended = hud.event("meeting-app-ended", std::chrono::seconds(60));
    ASSERT_TRUE(ended) << hud.stderr_text();
    const double end_s = seconds_since(killed);
    EXPECT_EQ(to_compact((*ended)["payload"]), R"({"app":"Zoom.exe","bundle_id":"Zoom.exe","pid":0,"url":null})");
    std::cout << "detected after " << detect_s << " s, ended " << end_s << " s after the process ended\n";

    hud.invoke(3, "stop_meeting_detection");
    auto stopped = hud.reply(3, std::chrono::seconds(60));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(to_compact(*stopped), R"({"id":3,"ok":true,"value":null})");
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(60)), 0);
}

}  // namespace
}  // namespace corvane::testing

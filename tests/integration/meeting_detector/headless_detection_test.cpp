// Meeting detection through the whole program, headless, in real time: the only test of this
// area that waits for the real periods.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "detection_test_support.hpp"
#include "headless_driver.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The first child of `pid`, once it has one (bounded).
std::optional<pid_t> first_child(pid_t pid) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
        pid_t child = 0;
        if (in >> child && child > 0) return child;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// The process id `pid` has in its innermost namespace (the last field of "NSpid").
std::optional<std::uint32_t> innermost_pid(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("NSpid:")) continue;
        std::istringstream fields(line.substr(6));
        std::uint32_t last = 0;
        for (std::uint32_t v = 0; fields >> v;) last = v;
        if (last != 0) return last;
    }
    return std::nullopt;
}

// The program in a PID namespace (with its own /proc) of its own, so that it sees only the
// processes the test starts in there: a "zoom" of some other program on the machine is not
// taken for the test's. Empty when this machine does not allow it.
std::vector<std::string> private_pid_launcher() {
    std::vector<std::string> launcher{"unshare", "--pid", "--fork", "--mount-proc", "--kill-child"};
    std::vector<std::string> probe = launcher;
    probe.emplace_back("true");
    if (testing::run(probe, testing::environment_with({}), std::chrono::seconds(30)).exit_code == 0) return launcher;
    return {};
}

TEST(HeadlessMeetingDetection, AZoomProcessIsDetectedEngagedAndEnded) {
    TempDir dir;
    PrivatePulse pulse(dir.path() / "server");
    CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
    fs::create_directories(dir.path() / "data");
    const auto launcher = private_pid_launcher();
    if (launcher.empty()) std::cout << "no PID namespace of its own: another program's Zoom would be seen\n";
    HeadlessDriver hud({{"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()},
                        {"PULSE_SERVER", pulse.server()},
                        {"DISPLAY", ""}},
                       {}, "corvane-hud", launcher);

    hud.invoke(1, "start_meeting_detection");
    auto started = hud.reply(1, std::chrono::seconds(60));  // start-up is slow on a loaded machine
    ASSERT_TRUE(started) << hud.stderr_text();
    EXPECT_EQ(to_compact(*started), R"({"id":1,"ok":true,"value":null})");
    auto route = hud.event("audio-route-changed", std::chrono::seconds(60));
    ASSERT_TRUE(route) << hud.stderr_text();
    EXPECT_EQ(to_compact((*route)["payload"]), R"({"device_name":"Virtual_Microphone","is_virtual":false})");

    // A recorder under Zoom's Linux name, taking the default microphone, started beside the
    // program (in its namespace when it has one).
    const auto zoom = program_copy("pacat", dir.path(), "zoom");
    std::vector<std::string> zoom_argv{zoom.string(), "--record", "--latency-msec=50", "/dev/null"};
    std::optional<pid_t> program_pid;
    if (!launcher.empty()) {
        program_pid = first_child(hud.pid());
        ASSERT_TRUE(program_pid) << "the program under unshare";
        zoom_argv.insert(zoom_argv.begin(),
                         {"nsenter", "--target", std::to_string(*program_pid), "--pid", "--mount", "--"});
    }
    const auto launched = Clock::now();
    std::optional<testing::Child> child(std::in_place, zoom_argv, testing::environment_with({{"PULSE_SERVER", pulse.server()}}));
    // The recorder itself: nsenter's child in the namespace, else the process started.
    pid_t zoom_pid = child->pid();
    if (!launcher.empty()) {
        const auto forked = first_child(child->pid());
        ASSERT_TRUE(forked) << "the recorder under nsenter";
        zoom_pid = *forked;
    }
    const auto seen_pid = launcher.empty() ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(zoom_pid))
                                           : innermost_pid(zoom_pid);
    ASSERT_TRUE(seen_pid);
    const auto pid = *seen_pid;
    const Json record = {{"app", "Zoom"}, {"bundle_id", "Zoom.exe"}, {"pid", pid}, {"url", nullptr}};

    auto detected = hud.event("meeting-app-detected", std::chrono::seconds(60));
    ASSERT_TRUE(detected) << hud.stderr_text();
    const double detect_s = seconds_since(launched);
    EXPECT_EQ((*detected)["payload"], record);
    auto engaged = hud.event("meeting-app-mic-engaged", std::chrono::seconds(60));
    ASSERT_TRUE(engaged) << hud.stderr_text();
    EXPECT_EQ((*engaged)["payload"], record);

    hud.invoke(2, "get_active_meeting_apps");
    auto listed = hud.reply(2, std::chrono::seconds(60));
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)["value"], Json::array({record}));

    // Ends the recorder (nsenter then ends with it).
    ::kill(zoom_pid, SIGTERM);
    child.reset();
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

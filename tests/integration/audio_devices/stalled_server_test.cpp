// The whole program, headless, against a sound server that answers the device list and then
// leaves every new connection silent: the permission request and the command after it answer
// within a few seconds, and a capture started then still stops.
#include <gtest/gtest.h>

#include <map>

#include "detection_test_support.hpp"
#include "headless_driver.hpp"
#include "stalling_proxy.hpp"
#include "ws_test_server.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string audio_kind(const Json& line) {
    if (!line.contains("event") || line["event"] != "audio_event") return "";
    return line["payload"].value("kind", "");
}

// Each sound-server wait gives up at 2 s; a command held for longer than this waits on a
// server without a bound.
constexpr auto kAnswerWithin = 5s;

TEST(StalledSoundServer, CommandsAnswerAndACaptureStops) {
    TempDir dir;
    PrivatePulse pulse(dir.path() / "server");
    CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
    StallingProxy proxy(pulse.server());
    HeadlessDriver hud({{"HOME", dir.path().string()},
                        {"XDG_DATA_HOME", (dir.path() / "xdg-data").string()},
                        {"XDG_CONFIG_HOME", (dir.path() / "xdg-config").string()},
                        {"CORVANE_DATA_DIR", (dir.path() / "data").string()},
                        {"PULSE_SERVER", proxy.server()},
                        {"DISPLAY", ""}});

    // The device list goes through while the server answers, and its connection stays.
    hud.invoke(1, "audio_list_devices");
    auto listed = hud.reply(1, 60s);
    ASSERT_TRUE(listed) << hud.stderr_text();
    ASSERT_EQ((*listed)["value"], Json::array({"Virtual_Microphone"})) << listed->dump();

    proxy.stall_new_connections();
    const auto asked = Clock::now();
    hud.invoke(2, "audio_request_microphone_permission");
    hud.invoke(3, "audio_list_devices");
    std::map<int, Json> replies;
    std::vector<int> order;
    ASSERT_TRUE(hud.read_until(
        [&](const Json& l) {
            if (l.contains("id")) {
                replies[l["id"].get<int>()] = l;
                order.push_back(l["id"].get<int>());
            }
            return replies.contains(2) && replies.contains(3);
        },
        60s))
        << hud.stderr_text();
    EXPECT_LT(Clock::now() - asked, kAnswerWithin);
    // The request waits for the silent server off the main thread: the list is not held behind it.
    EXPECT_EQ(order, (std::vector<int>{3, 2}));
    EXPECT_EQ(replies[2]["value"], Json(true));
    EXPECT_EQ(replies[3]["value"], Json::array({"Virtual_Microphone"}));
    EXPECT_GE(proxy.silent_connections(), 1) << "the request never opened the device";

    // A capture: its devices and the output route find the server silent.
    WsTestServer service;
    const Json config = {{"server_url", service.url("/v1/stream")},
                         {"auth_token", "token"},
                         {"session_id", "5a1e7c3b-1111-4222-8333-444455556666"}};
    hud.invoke(4, "audio_start", {{"config", config}});
    auto started = hud.reply(4, 60s);
    ASSERT_TRUE(started) << hud.stderr_text();
    ASSERT_EQ((*started)["ok"], Json(true)) << started->dump();
    const auto stopping = Clock::now();
    hud.invoke(5, "audio_stop");
    ASSERT_TRUE(hud.reply(5, 60s));
    ASSERT_TRUE(hud.read_until([](const Json& l) { return audio_kind(l) == "stopped"; }, 60s)) << hud.stderr_text();
    // The route probe at the start and each device's opening give up at their bound.
    EXPECT_LT(Clock::now() - stopping, 3 * kAnswerWithin);
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

}  // namespace
}  // namespace corvane::testing

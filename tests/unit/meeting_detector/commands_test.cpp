// The three commands through the program's own command table.
#include <gtest/gtest.h>

#include "lib/commands.hpp"
#include "scan_fixture.hpp"
#include "test_host.hpp"

namespace corvane::meeting_detector {
namespace {

using testing::TestApp;

constexpr DetectorTimings kFast{std::chrono::milliseconds(20), std::chrono::milliseconds(20),
                                std::chrono::milliseconds(200), std::chrono::milliseconds(100)};

struct Program {
    explicit Program(const Sources& s)
        : detector(std::make_shared<MeetingDetector>(s.services(kFast))),
          t(lib::dispatch_command, [d = detector](shell::Builder& b) { b.manage(d); }) {}
    std::shared_ptr<MeetingDetector> detector;
    TestApp t;

    bool saw(const std::string& event, const std::string& payload) {
        return t.host->pump_until([&] {
            for (const auto& e : t.host->events()) {
                if (e.event == event && e.payload == payload && !e.target) return true;
            }
            return false;
        }, std::chrono::seconds(20));
    }
};

TEST(MeetingCommands, StartStopAndQueryReplyNull) {
    Sources s;
    Program p(s);
    EXPECT_EQ(p.t.call("stop_meeting_detection"), shell::Reply(Json(nullptr))) << "stop when never started";
    EXPECT_EQ(p.t.call("get_active_meeting_apps"), shell::Reply(Json::array()));
    EXPECT_EQ(p.t.call("start_meeting_detection"), shell::Reply(Json(nullptr)));
    EXPECT_EQ(p.t.call("start_meeting_detection"), shell::Reply(Json(nullptr)));
    s.run({{77, "Zoom"}});
    EXPECT_TRUE(p.saw("meeting-app-detected", R"({"app":"Zoom","bundle_id":"Zoom.exe","pid":77,"url":null})"));
    EXPECT_EQ(p.t.call("stop_meeting_detection"), shell::Reply(Json(nullptr)));
}

TEST(MeetingCommands, QueryListsTheScanAndDoesNotWaitOnAHungAddressBar) {
    Sources s;
    Program p(s);
    s.run({{20, "chrome"}, {22, "zoom"}});
    s.foreground->set({1, 20});
    s.address_bar->set(20, "https://meet.google.com/abc-defg-hij");
    auto listed = p.t.call("get_active_meeting_apps");
    ASSERT_TRUE(listed);
    EXPECT_EQ(to_compact(*listed),
              R"([{"app":"Google Meet","bundle_id":"chrome.exe","pid":20,"url":"https://meet.google.com/abc-defg-hij"},)"
              R"({"app":"Zoom","bundle_id":"Zoom.exe","pid":22,"url":null}])");
    s.address_bar->hang(true);
    auto bounded = p.t.call("get_active_meeting_apps");
    s.address_bar->hang(false);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(to_compact(*bounded), R"([{"app":"Zoom","bundle_id":"Zoom.exe","pid":22,"url":null}])");
}

TEST(MeetingCommands, APoisonedLockIsAMeetingDetectionError) {
    Sources s;
    Program p(s);
    try {
        auto g = p.detector->state().guard();
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    const Json want = {{"kind", "meetingDetection"}, {"message", "poisoned lock: another task failed inside"}};
    EXPECT_EQ(p.t.call("start_meeting_detection"), shell::Reply(std::unexpected(want)));
    EXPECT_EQ(p.t.call("stop_meeting_detection"), shell::Reply(std::unexpected(want)));
    EXPECT_EQ(p.t.call("get_active_meeting_apps"), shell::Reply(Json::array()));
}

TEST(MeetingCommands, NamesAreExact) {
    Sources s;
    Program p(s);
    EXPECT_EQ(p.t.call("Start_Meeting_Detection"),
              shell::Reply(std::unexpected(Json("Command Start_Meeting_Detection not found"))));
}

}  // namespace
}  // namespace corvane::meeting_detector

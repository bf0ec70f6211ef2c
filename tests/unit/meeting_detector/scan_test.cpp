#include <gtest/gtest.h>

#include <thread>

#include "scan_fixture.hpp"

namespace corvane::meeting_detector {
namespace {

using platform::ForegroundWindow;
using platform::ProcessEntry;

MeetingApp rec(const char* app, const char* bundle, std::uint32_t pid, std::optional<std::string> url = std::nullopt) {
    return MeetingApp{app, bundle, pid, std::move(url)};
}

constexpr const char* kZoomMeeting = "https://us02web.zoom.us/j/123?pwd=Ab";
constexpr const char* kZoomProfile = "https://us02web.zoom.us/j/abc";

TEST(MeetingScan, NativeApplicationsByAnySpellingOfTheirName) {
    struct Case {
        std::vector<ProcessEntry> processes;
        std::vector<MeetingApp> want;
    };
    const Case cases[] = {
        {{{10, "ZOOM.EXE"}}, {rec("Zoom", "Zoom.exe", 10)}},
        {{{10, "zoom"}}, {rec("Zoom", "Zoom.exe", 10)}},
        {{{10, "Zoom.exe"}, {11, "ZoomWorkplace.exe"}}, {rec("Zoom", "Zoom.exe", 10), rec("Zoom", "ZoomWorkplace.exe", 11)}},
        {{{10, "teams-for-linux"}, {11, "ms-teams"}},
         {rec("Microsoft Teams", "Teams.exe", 10), rec("Microsoft Teams", "ms-teams.exe", 11)}},
        // Two processes of one application: one record, the first in process order.
        {{{7, "slack"}, {9, "slack"}, {12, "Slack.exe"}}, {rec("Slack", "slack.exe", 7)}},
        {{{3, "webex"}, {4, "CiscoCollabHost"}}, {rec("Webex", "webex.exe", 3), rec("Webex", "CiscoCollabHost.exe", 4)}},
        // Near misses.
        {{{5, "zoomer"}, {6, "zoom.exe.bak"}, {8, "xzoom"}, {9, "zoom.EXE "}}, {}},
    };
    Sources s;
    for (const auto& c : cases) {
        s.run(c.processes);
        EXPECT_EQ(scan_meeting_apps(s.scan_sources()), c.want) << c.processes.front().name;
    }
}

TEST(MeetingScan, ForegroundBrowserCountsWhenItsAddressIsAMeeting) {
    struct Case {
        const char* name;
        std::optional<std::string> address;
        bool virtual_input;
        std::vector<MeetingApp> want;
    };
    const Case cases[] = {
        {"meeting", kZoomMeeting, false, {rec("Zoom", "chrome.exe", 20, kZoomMeeting)}},
        {"service page", kZoomProfile, false, {}},
        {"service page, virtual input", kZoomProfile, true, {rec("Zoom", "chrome.exe", 20, kZoomProfile)}},
        {"other site", "https://example.com/", false, {}},
        {"other site, virtual input", "https://example.com/", true, {rec("Chrome", "chrome.exe", 20)}},
        {"unreadable", std::nullopt, false, {}},
        {"unreadable, virtual input", std::nullopt, true, {rec("Chrome", "chrome.exe", 20)}},
        {"empty", "", true, {rec("Chrome", "chrome.exe", 20)}},
        // The address is carried as read: not trimmed, not lower-cased.
        {"as read", " HTTPS://Zoom.us/J/1 ", false, {rec("Zoom", "chrome.exe", 20, " HTTPS://Zoom.us/J/1 ")}},
    };
    Sources s;
    s.run({{20, "chrome"}});
    s.foreground->set({0x400001, 20});
    for (const auto& c : cases) {
        s.address_bar->set(20, c.address);
        s.route->set_default_device(c.virtual_input ? std::optional<std::string>("CABLE Input (VB-Audio)")
                                                    : std::optional<std::string>("Built-in Microphone"));
        EXPECT_EQ(scan_meeting_apps(s.scan_sources()), c.want) << c.name;
    }
}

TEST(MeetingScan, BackgroundBrowsersCountOnlyWithAVirtualInput) {
    Sources s;
    s.run({{20, "chrome"}, {21, "firefox-esr"}, {22, "zoom"}});
    s.address_bar->set(20, kZoomMeeting);
    s.foreground->set({0x400001, 22});  // the Zoom client is in front
    s.route->set_default_device("Built-in Microphone");
    EXPECT_EQ(scan_meeting_apps(s.scan_sources()), std::vector{rec("Zoom", "Zoom.exe", 22)});
    s.route->set_default_device("Microsoft Teams Audio Device");
    EXPECT_EQ(scan_meeting_apps(s.scan_sources()),
              (std::vector{rec("Chrome", "chrome.exe", 20), rec("Firefox", "firefox.exe", 21), rec("Zoom", "Zoom.exe", 22)}));
    EXPECT_TRUE(s.address_bar->queries().empty()) << "background browsers' address bars are not read";
}

TEST(MeetingScan, OnlyTheForegroundProcessOfABrowserIsAsked) {
    Sources s;
    // Helper processes come first; the window belongs to a later one.
    s.run({{30, "chromium"}, {31, "chromium"}, {35, "firefox"}, {40, "chromium"}});
    s.foreground->set({0x600002, 31});
    s.address_bar->set(31, "https://meet.google.com/abc-defg-hij");
    EXPECT_EQ(scan_meeting_apps(s.scan_sources()),
              std::vector{rec("Google Meet", "chromium.exe", 31, "https://meet.google.com/abc-defg-hij")});
    const auto asked = s.address_bar->queries();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].pid, 31U);
    EXPECT_EQ(asked[0].window, 0x600002U);
    EXPECT_FALSE(asked[0].is_firefox);

    s.foreground->set({0x700003, 35});
    s.address_bar->set(35, "https://meet.jit.si/Standup");
    EXPECT_EQ(scan_meeting_apps(s.scan_sources()), std::vector{rec("Jitsi", "firefox.exe", 35, "https://meet.jit.si/Standup")});
    EXPECT_TRUE(s.address_bar->queries().back().is_firefox);
}

TEST(MeetingScan, NoWindowOwnerMatchesNoProcess) {
    Sources s;
    s.run({{20, "chrome"}});
    s.address_bar->set(0, kZoomMeeting);
    s.foreground->set({0x400001, 0});
    EXPECT_TRUE(scan_meeting_apps(s.scan_sources()).empty());
    EXPECT_TRUE(s.address_bar->queries().empty());
}

TEST(MeetingScan, FailuresGiveFewerRecords) {
    Sources s;
    s.processes->set(std::unexpected(Error("no /proc")));
    s.route->set_default_device("CABLE Input");
    EXPECT_TRUE(scan_meeting_apps(s.scan_sources()).empty());

    // No accessibility layer and no sound server: native applications are still found.
    s.run({{20, "chrome"}, {22, "zoom"}});
    s.foreground->set({1, 20});
    ScanSources bare{s.processes.get(), s.foreground.get(), nullptr, nullptr, std::chrono::seconds(1)};
    EXPECT_EQ(scan_meeting_apps(bare), std::vector{rec("Zoom", "Zoom.exe", 22)});
}

TEST(MeetingScan, AHungAddressBarCostsOnlyTheWait) {
    Sources s;
    s.run({{20, "chrome"}, {22, "zoom"}});
    s.foreground->set({1, 20});
    s.address_bar->set(20, kZoomMeeting);
    s.address_bar->hang(true);
    // The fake hangs until released: the scan only comes back because it bounds its wait.
    EXPECT_EQ(scan_meeting_apps(s.scan_sources(std::chrono::milliseconds(50))), std::vector{rec("Zoom", "Zoom.exe", 22)});
    s.address_bar->hang(false);
}

}  // namespace
}  // namespace corvane::meeting_detector

// The meetings and scheduling screens in the real program, signed in against both stand-ins and
// the test sound server: a WAV picked in the GTK file chooser from a folder the program is not
// otherwise allowed to read arrives at the cloud byte for byte and opens as its meeting; the
// seeded recording plays through WebKit's media stack to its end; a copied booking link is on the
// display's clipboard.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "file_chooser.hpp"
#include "process.hpp"
#include "pulse_test_support.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
#include "x11_client.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "ada@example.com";
const auto is_true = [](const Json& v) { return v == true; };

// Clicks the first element of `selector` whose text is `text` (a script's click: enough where no
// user activation is needed).
std::string click_text_script(const std::string& selector, const std::string& text) {
    return "const e = [...document.querySelectorAll(" + Json(selector).dump() + ")].find(e => e.textContent.trim() === " +
           Json(text).dump() + "); if (e && !e.disabled && e.getAttribute('aria-disabled') !== 'true') { e.click(); return true; } return false;";
}

class MeetingsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PULSE();
        const auto port = origin_port(CORVANE_API_ORIGIN);
        if (!port) GTEST_SKIP() << "no stand-in port in " << CORVANE_API_ORIGIN;
        env = testing::program_environment(dir.string(), xvfb.display());
        stand_ins = std::make_unique<SignedInStandIns>(dir, env, *port, kUser,
                                                       std::vector<std::string>{"--upload-dir", (dir / "uploads").string()});
        if (auto missing = stand_ins->not_ready()) FAIL() << *missing;
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
        driver().switch_to(program->by_label().at("main"));
        ASSERT_TRUE(driver()
                        .poll("const w = document.querySelector('[data-workspace]'); return w ? w.textContent : null;",
                              [](const Json& v) { return v.is_string(); }, 120s)
                        .is_string())
            << "the workspace never showed\n"
            << stand_ins->context();
    }

    void TearDown() override {
        program.reset();
        if (stand_ins) stand_ins->stop_cloud();
    }

    WebDriver& driver() { return program->driver(); }

    // The display as it is now, kept beside the build for a failure's reader.
    std::string shot(const std::string& name) {
        const auto file = fs::path(CORVANE_E2E_ARTIFACTS) / ("meetings-" + name + ".png");
        fs::create_directories(file.parent_path());
        (void)testing::run_capture({"import", "-window", "root", file.string()}, env);
        return "\nscreen: " + file.string();
    }

    void open_screen(const std::string& panel) {
        ASSERT_EQ(driver().poll(click_script(".sidebar [data-panel=\"" + panel + "\"]"), is_true), true) << "no " << panel << " entry";
    }

    // What the cloud stand-in's speech-to-text side received, read through the page.
    Json cloud_record() {
        const auto got = program->await_in(
            "main", std::string("fetch('") + CORVANE_API_ORIGIN + "/__dev/stt?user=" + kUser + "').then(r => r.json())");
        return got.contains("ok") ? got["ok"] : Json::object();
    }

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<SignedInStandIns> stand_ins;
    std::unique_ptr<DrivenProgram> program;
};

TEST_F(MeetingsE2E, AWavPickedInTheFileChooserFromAnyFolderArrivesByteForByteAndOpensAsItsMeeting) {
    // Neither the download folder nor the program's own: only the pick makes it readable.
    const auto wav = testing::tone_file(dir, 330, 1.5, 0.3, 1, 16000);
    fs::create_directories(dir / "archive" / "calls");
    const fs::path picked = dir / "archive" / "calls" / "Board call.wav";
    fs::rename(wav, picked);
    const std::string bytes = file_text(picked);
    ASSERT_GT(bytes.size(), 44U);

    open_screen("meetings");
    ASSERT_EQ(driver().poll("const b = document.querySelector('[data-action=\"new-meeting-menu\"]'); if (!b) return false;"
                            " if (![...document.querySelectorAll('[role=menuitem]')].some(i => i.textContent.includes('Upload recording')))"
                            "   b.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
                            " const i = [...document.querySelectorAll('[role=menuitem]')].find(i => i.textContent.includes('Upload recording'));"
                            " if (i) { i.click(); return true; } return false;",
                            is_true),
              true)
        << "no Upload recording item";
    ASSERT_EQ(driver().poll(click_text_script("[role=dialog] button", "Browse files"), is_true), true);

    // The GTK chooser, as a user types a path into it.
    X11Client x11(xvfb.display());
    ASSERT_TRUE(pick_in_file_chooser(x11, "Choose a recording", picked, env)) << shot("chooser");

    const auto chosen = driver().poll("const f = document.querySelector('[data-testid=\"upload-file\"]'); return f ? f.textContent : null;",
                                      [](const Json& v) { return v == "Board call.wav"; });
    ASSERT_EQ(chosen, "Board call.wav");
    EXPECT_EQ(driver().execute("return [...document.querySelectorAll('[role=dialog] input')].map(i => i.value).includes('Board call');"), true)
        << "the title was not taken from the file name";
    ASSERT_EQ(driver().poll(click_text_script("[role=dialog] button", "Upload"), is_true), true);

    Json record;
    ASSERT_TRUE(testing::eventually(
        [&] {
            record = cloud_record();
            return record.contains("uploads") && !record["uploads"].empty() && !record["uploads"][0]["status"].is_null();
        },
        120s))
        << record.dump() << "\n"
        << stand_ins->context();
    ASSERT_EQ(record["uploads"].size(), 1U) << record.dump();
    const auto& upload = record["uploads"][0];
    EXPECT_EQ(upload["status"], 200) << upload.dump();
    EXPECT_EQ(upload["file"]["name"], "Board call.wav");
    EXPECT_EQ(upload["title"], "Board call");
    ASSERT_TRUE(upload["file"]["savedAs"].is_string()) << upload.dump();
    EXPECT_TRUE(file_text(upload["file"]["savedAs"].get<std::string>()) == bytes) << "the uploaded bytes are the picked file";

    // After the upload settles the page opens the meeting it made.
    ASSERT_TRUE(upload["meetingId"].is_string()) << upload.dump();
    const std::string meeting = upload["meetingId"].get<std::string>();
    const auto at = driver().poll("return location.pathname;", [&](const Json& v) { return v == "/meetings/" + meeting; }, 60s);
    EXPECT_EQ(at, "/meetings/" + meeting);
    const auto heading = driver().poll(
        "const h = [...document.querySelectorAll('h1')].map(h => h.textContent); return h.includes('Board call') ? 'Board call' : h;",
        [](const Json& v) { return v == "Board call"; });
    EXPECT_EQ(heading, "Board call");
}

TEST_F(MeetingsE2E, TheSeededRecordingPlaysToItsDuration) {
    open_screen("meetings");
    ASSERT_EQ(driver().poll(click_text_script(".meeting-row .meeting-row-title", "Rollout review with Northwind"), is_true), true);
    // Tabs switch on a pointer press, which a script's click() does not make.
    ASSERT_EQ(driver().poll("return [...document.querySelectorAll('[role=tab]')].some(t => t.textContent.trim() === 'Transcript');", is_true), true);
    ASSERT_TRUE(driver().click("[role=tab][id$=\"-trigger-transcript\"]").is_null());
    // Its metadata through WebKit's media pipeline: the seek bar knows the length.
    const auto duration = driver().poll(
        "const d = document.querySelector('[data-testid=\"player-duration\"]'); return d ? d.textContent : null;",
        [](const Json& v) { return v == "00:12"; }, 60s);
    ASSERT_EQ(duration, "00:12") << "the player never learnt the recording's length: "
                                 << driver().execute("return document.querySelector('main, body').innerText.slice(0, 2000);").dump()
                                 << shot("player");
    EXPECT_EQ(driver().execute("return document.querySelector('.meeting-seek').disabled;"), false);
    // Played to the end through the sound server: the clock reaches the same figure. The element
    // says it has ended before its ended event has reached the page, so the clock is read until it
    // settles rather than at that moment.
    ASSERT_TRUE(driver().click("button[aria-label=\"Play\"]").is_null());
    const auto ended = driver().poll(
        "const a = document.querySelector('.meeting-player audio'); return a && a.ended ? document.querySelector('[data-testid=\"player-time\"]').textContent : null;",
        [](const Json& v) { return v == "00:12"; }, 90s);
    EXPECT_EQ(ended, "00:12");
    EXPECT_EQ(driver().execute("return [...document.querySelectorAll('[data-sonner-toast][data-type=\"error\"]')].map(t => t.textContent);"),
              Json::array());
}

// Opens the New Meeting menu, by the pointer press Radix listens for.
constexpr const char* kOpenNewMeetingMenu =
    "const b = document.querySelector('[data-action=\"new-meeting-menu\"]'); if (!b) return false;"
    " if (document.querySelectorAll('[role=menuitem]').length === 0)"
    "   b.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
    " return document.querySelectorAll('[role=menuitem]').length === 4;";

TEST_F(MeetingsE2E, TheNewMeetingMenuDescribesEachItemInBothThemesAndWidths) {
    open_screen("meetings");
    ASSERT_EQ(driver().poll(kOpenNewMeetingMenu, is_true), true) << "the New Meeting menu never opened" << shot("menu");
    // Each item's name and what its description says, as WebKit's page holds them.
    const auto described = driver().execute(
        "return [...document.querySelectorAll('[role=menuitem]')].map(i => ["
        " document.getElementById(i.getAttribute('aria-labelledby')).textContent,"
        " (i.getAttribute('aria-describedby') || '').split(' ').filter(Boolean).map(id => document.getElementById(id).textContent).join(' ')]);");
    const Json want = Json::array({Json::array({"Record this device", "Capture system audio · no bot joins"}),
                                   Json::array({"Join meeting via link", "Notetaker joins your Zoom, Meet, or Teams call"}),
                                   Json::array({"Schedule meeting", "Set up a future meeting"}),
                                   Json::array({"Upload recording", "Video or audio · max 500 MB"})});
    EXPECT_EQ(described, want) << shot("menu");
    // Nothing of the menu is cut at either edge, in either theme, on a wide and a narrow window.
    const char* clipped =
        "const m = document.querySelector('.kit-menu'); const r = m.getBoundingClientRect();"
        " return [...m.querySelectorAll('span')].some(s => { const b = s.getBoundingClientRect();"
        "   return b.width > 0 && (b.right > r.right + 0.5 || b.left < r.left - 0.5 || s.scrollWidth > s.clientWidth + 1); })"
        "   || r.right > innerWidth || r.left < 0;";
    // Narrow is the main window's least size: below it GTK may take the window back to that size
    // at any moment, so a smaller one is never reliably the page's width.
    for (const auto& [width, height, label] : {std::tuple{1200, 760, "wide"}, std::tuple{800, 600, "narrow"}}) {
        // The page may not size its own window: the display's tool does, on the main window (the
        // only visible one at least 780 wide while the overlays are hidden).
        (void)testing::run_capture({"sh", "-c",
                                    "for w in $(xdotool search --onlyvisible --name ''); do"
                                    " g=$(xdotool getwindowgeometry \"$w\" | sed -n 's/.*Geometry: \\([0-9]*\\)x.*/\\1/p');"
                                    " [ \"${g:-0}\" -ge 780 ] && xdotool windowsize \"$w\" " + std::to_string(width) + " " + std::to_string(height) + "; done; true"},
                                   env);
        ASSERT_EQ(driver().poll("return innerWidth === " + std::to_string(width) + ";", is_true), true) << label << shot(label);
        for (const char* theme : {"dark", "light"}) {
            (void)driver().execute(std::string("document.documentElement.classList.remove('dark', 'light'); document.documentElement.classList.add('") + theme + "');");
            ASSERT_EQ(driver().poll(kOpenNewMeetingMenu, is_true), true);
            EXPECT_EQ(driver().poll(clipped, [](const Json& v) { return v == false; }), false) << theme << " " << label << shot(std::string("menu-") + label + "-" + theme);
            (void)shot(std::string("menu-") + label + "-" + theme);
        }
    }
}

TEST_F(MeetingsE2E, ACopiedBookingLinkIsOnTheClipboard) {
    open_screen("scheduling");
    // The stand-in's first booking type for this user: its link is the user's slug and the type's name.
    const auto name = driver().poll(
        "const c = document.querySelector('.booking-card .booking-card-name'); return c ? c.textContent : null;",
        [](const Json& v) { return v.is_string(); });
    ASSERT_EQ(name, "Discovery Call");
    ASSERT_TRUE(driver().click("button[aria-label=\"Copy link to Discovery Call\"]").is_null());
    const auto toast = driver().poll(
        "return [...document.querySelectorAll('[data-sonner-toast]')].map(t => t.textContent).join('|');",
        [](const Json& v) { return v.is_string() && v.get<std::string>().find("Booking link copied") != std::string::npos; });
    ASSERT_NE(toast.get<std::string>().find("Booking link copied"), std::string::npos) << toast.dump();
    X11Client x11(xvfb.display());
    const auto pasted = x11.clipboard_text();
    ASSERT_TRUE(pasted) << "nothing owns the clipboard";
    EXPECT_EQ(*pasted, std::string(CORVANE_BOOKING_SITE) + "/ada/discovery-call");
}

}  // namespace
}  // namespace corvane::e2e

// The overlays as a user meets them: a recording started in the main window brings up the hud,
// closing the hud leaves the pill in its place, a double-click on the pill brings the hud back,
// and the stop puts both away. Real windows under a bare X server (no compositor, no window
// manager), so what a transparent window shows there is seen too.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "process.hpp"
#include "pulse_test_support.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "ada@example.com";

class OverlaysE2E : public ::testing::Test {
protected:
    // Whether the window of `label` is mapped, as its own page asks the shell.
    Json visible(const std::string& label) { return program->await_in(label, "window.__CORVANE__.window.isVisible()"); }
    bool becomes_visible(const std::string& label, bool want) {
        return testing::eventually([&] { return visible(label) == Json{{"ok", want}}; }, 60s);
    }
    void screenshot(const std::string& name) {
        const auto shot = fs::path(CORVANE_ARTIFACTS_DIR) / name;
        fs::create_directories(shot.parent_path());
        fs::remove(shot);
        (void)testing::run_capture({"import", "-window", "root", shot.string()}, env);
    }

    // The program's own log, for a failure's message: window loads, reloads and page records.
    [[nodiscard]] std::string program_log() const { return file_text(dir / "data/com.corvane.desktop/logs/hud.log"); }

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<DrivenProgram> program;
};

TEST_F(OverlaysE2E, ARecordingShowsTheHudClosingItShowsThePillAndTheStopPutsBothAway) {
    CORVANE_REQUIRE_PULSE();
    const std::string origin = CORVANE_API_ORIGIN;
    const auto port = origin_port(origin);
    if (!port) GTEST_SKIP() << "no stand-in port in " << origin;

    env = testing::program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, *port, kUser);
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;

    program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program->ok());
    auto& driver = program->driver();
    const auto context = [&] { return stand_ins.context(); };

    // A recording needs the cloud's speech-to-text stream; a stand-in without it cannot start one.
    const auto stream = program->await_in("main", "fetch('" + origin + "/__dev/stt').then(r => r.status)");
    if (stream != Json{{"ok", 200}}) GTEST_SKIP() << "the cloud stand-in has no speech-to-text stream: " << stream.dump();

    EXPECT_EQ(visible("hud"), Json({{"ok", false}}));
    EXPECT_EQ(visible("pill"), Json({{"ok", false}}));

    // The stream names the meeting it made, and the cloud has coaching ready for that meeting.
    const auto post = [&](const std::string& path, const Json& body) {
        return program->await_in("main", "fetch('" + origin + path + "', {method: 'POST', body: " +
                                             Json(body.dump()).dump() + "}).then(r => r.status)");
    };
    ASSERT_EQ(post("/__dev/stt", {{"user", kUser}, {"meetingId", "m-overlays"}}), Json({{"ok", 200}})) << context();
    const auto coached = post("/__dev/coaching", {{"meetingId", "m-overlays"},
                                                  {"messages", Json::array({{{"type", "coaching_data"},
                                                                             {"coaching_type", "action"},
                                                                             {"coaching_text", "Ask for the decision date"}}})}});
    ASSERT_TRUE(coached.contains("ok") && coached["ok"].get<int>() / 100 == 2) << coached.dump();

    driver.switch_to(program->by_label().at("main"));
    ASSERT_TRUE(start_recording_from_meetings(driver)) << context();

    // The hud comes up on its transcript; the pill stays away while the hud is there.
    ASSERT_TRUE(becomes_visible("hud", true)) << context();
    driver.switch_to(program->by_label().at("hud"));
    EXPECT_EQ(driver.poll("const p = document.querySelector('[data-window=\"hud\"]'); return p ? p.dataset.tab : null;",
                          [](const Json& v) { return v == "transcript"; }),
              "transcript");
    EXPECT_EQ(visible("pill"), Json({{"ok", false}})) << program_log();
    screenshot("overlays-hud.png");

    // Its coach tab shows what the cloud's coaching socket sent for the meeting.
    ASSERT_EQ(program->in("hud", click_script("[data-hud-tab=\"coach\"]")), true);
    const auto first_item = [&] {
        return program->in("hud", "const i = document.querySelector('.coach-item'); return i ? i.textContent : null;");
    };
    EXPECT_TRUE(testing::eventually([&] { return first_item() == "ACTIONAsk for the decision date"; }, 60s))
        << first_item().dump() << " "
        << program->in("hud", "const t = document.querySelector('[data-coaching-status]'); return t ? t.outerHTML : null;").dump()
        << program->await_in("main", "fetch('" + origin + "/__dev/coaching?meetingId=m-overlays').then(r => r.text())").dump()
        << context();

    // Closed, the hud gives way to the pill, whose clock runs and whose window fits what it shows.
    ASSERT_EQ(program->in("hud", click_script(".hud-close")), true);
    ASSERT_TRUE(becomes_visible("pill", true)) << program_log();
    EXPECT_EQ(visible("hud"), Json({{"ok", false}}));
    driver.switch_to(program->by_label().at("pill"));
    const auto clock = driver.poll("const c = document.querySelector('[data-pill-clock]'); return c ? c.textContent : null;",
                                   [](const Json& v) { return v.is_string() && v != "00:00"; });
    EXPECT_TRUE(clock.is_string() && clock.get<std::string>().size() == 5) << clock.dump();
    const auto fits = driver.poll(
        "const r = document.querySelector('[data-pill-content]').getBoundingClientRect();"
        " return [Math.ceil(r.width), Math.ceil(r.height), innerWidth, innerHeight];",
        [](const Json& v) { return v.is_array() && v[0] == v[2] && v[1] == v[3]; });
    EXPECT_TRUE(fits.is_array() && fits[0] == fits[2] && fits[1] == fits[3]) << fits.dump();
    screenshot("overlays-pill.png");

    // A double-click on the pill brings the hud back in its place.
    ASSERT_EQ(program->in("pill", "const p = document.querySelector('.pill');"
                                  " if (p) p.dispatchEvent(new MouseEvent('dblclick', {bubbles: true})); return !!p;"),
              true);
    ASSERT_TRUE(becomes_visible("hud", true));
    EXPECT_TRUE(becomes_visible("pill", false));

    // The stop puts both away.
    ASSERT_EQ(program->in("main", click_script("[data-recording-view=\"live\"] button[aria-label=\"Stop\"]")), true);
    EXPECT_TRUE(becomes_visible("hud", false)) << context();
    EXPECT_EQ(visible("pill"), Json({{"ok", false}}));
    stand_ins.stop_cloud();
}

// A user drags the pill by its handle on a desktop with a window manager: the shell hands the press
// to the window manager, which moves the window and takes the button's release itself. The pill
// still keeps the place it was dragged to.
TEST_F(OverlaysE2E, ThePillDraggedThroughTheWindowManagerKeepsItsNewPlace) {
    env = testing::program_environment(dir.string(), xvfb.display());
    testing::Child wm({"openbox", "--sm-disable"}, env, (dir / "openbox.log").string());
    ASSERT_TRUE(testing::eventually(
        [&] { return testing::run_capture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, env).find("window id") != std::string::npos; },
        60s))
        << "the window manager did not come up: " << file_text(dir / "openbox.log");
    const fs::path prefs = dir / "config" / "com.corvane.desktop" / "app-preferences.json";
    program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program->ok());

    // The pill as a recording with the hud closed shows it.
    program->in("main", "window.__CORVANE__.emitTo('pill', 'pill:recording-state', {recording: true, startedAt: Date.now()}); return null;");
    ASSERT_TRUE(becomes_visible("pill", true)) << program_log();
    const auto outer = [&] { return program->await_in("pill", "window.__CORVANE__.facility('window', 'outer_position', {label: 'pill'})"); };
    EXPECT_TRUE(testing::eventually([&] { return outer() == Json{{"ok", {{"x", 20}, {"y", 200}}}}; }, 60s)) << outer().dump();
    const auto handle = program->await_in(
        "pill",
        "window.__CORVANE__.facility('window', 'inner_position', {label: 'pill'}).then(p => {"
        " const r = document.querySelector('.pill-handle').getBoundingClientRect();"
        " return [Math.round(p.x + r.left + r.width / 2), Math.round(p.y + r.top + r.height / 2)]; })");
    ASSERT_TRUE(handle.contains("ok") && handle["ok"].is_array()) << handle.dump();
    const int hx = handle["ok"][0].get<int>();
    const int hy = handle["ok"][1].get<int>();
    // Releases that reach the page, counted to show the window manager took this one.
    program->in("pill", "window.__releases = 0; window.addEventListener('mouseup', () => window.__releases++); return null;");

    const auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        (void)testing::run_capture(args, env);
    };
    xdotool({"mousemove", std::to_string(hx), std::to_string(hy)});
    xdotool({"mousedown", "1"});
    // The window manager takes over once the page has asked it to: move until the window follows.
    int step = 0;
    ASSERT_TRUE(testing::eventually(
        [&] {
            ++step;
            xdotool({"mousemove", std::to_string(hx + 10 * step), std::to_string(hy + 6 * step)});
            return outer() != Json{{"ok", {{"x", 20}, {"y", 200}}}};
        },
        60s))
        << "the window manager never moved the pill";
    xdotool({"mousemove", std::to_string(hx + 400), std::to_string(hy + 150)});
    Json moved;
    ASSERT_TRUE(testing::eventually(
        [&] {
            moved = outer();
            return moved.contains("ok") && moved["ok"]["x"].get<int>() > 300;
        },
        60s))
        << moved.dump();
    xdotool({"mouseup", "1"});
    screenshot("overlays-pill-dragged.png");

    // Where the drag left it is stored, though no release reached the page.
    Json stored;
    EXPECT_TRUE(testing::eventually(
        [&] {
            moved = outer();
            stored = Json::parse(file_text(prefs), nullptr, false);
            return !stored.is_discarded() && moved.contains("ok") &&
                   stored["preferences"]["windowGeometry"]["pill-position"] == moved["ok"];
        },
        60s))
        << stored.dump() << " " << moved.dump();
    EXPECT_EQ(program->in("pill", "return window.__releases;"), 0) << "the release reached the page";
}

// The hud comes up on the coach tab and a recording then turns it to the transcript: nothing of
// the coach tab may stay drawn under the transcript on a display without a compositor, where a
// transparent window keeps whatever was drawn into it until it is drawn over.
TEST_F(OverlaysE2E, TheHudTurningToTheTranscriptLeavesNothingOfTheTabItLeft) {
    env = testing::program_environment(dir.string(), xvfb.display());
    program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program->ok());
    program->in("hud", "window.__CORVANE__.window.show(); return null;");
    ASSERT_TRUE(becomes_visible("hud", true));
    // The coach tab drawn on screen: its status text, two frames after it is in the page.
    const auto drawn = program->await_in("hud",
        "new Promise(r => { const t = setInterval(() => { if (document.querySelector('[data-coaching-status]')) { clearInterval(t);"
        " requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => r(document.querySelector('[data-hud-title]').textContent), 300))); } }, 50); })");
    ASSERT_TRUE(drawn.contains("ok")) << drawn.dump();
    screenshot("overlays-hud-coach.png");
    // Where the coach tab's text is, on the screen.
    const auto coach_text = program->await_in("hud",
        "window.__CORVANE__.facility('window', 'inner_position', {label: 'hud'}).then(p => {"
        " const r = document.querySelector('.coach-connecting').getBoundingClientRect(); const s = devicePixelRatio;"
        " return [Math.floor(p.x + r.left * s), Math.floor(p.y + r.top * s), Math.ceil(r.width * s), Math.ceil(r.height * s)]; })");
    ASSERT_TRUE(coach_text.contains("ok")) << coach_text.dump();
    program->in("main", "window.__CORVANE__.emitTo('hud', 'hud:instant-meeting-recording', {recording: true, meetingId: null}); return null;");
    const auto turned = program->await_in("hud",
        "new Promise(r => { const t = setInterval(() => { const h = document.querySelector('[data-hud-title]'); if (h && h.textContent === 'Transcript') { clearInterval(t);"
        " requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => r(true), 300))); } }, 50); })");
    ASSERT_EQ(turned, Json({{"ok", true}}));
    // Everything the transcript tab writes, as screen rectangles with a margin.
    const std::string written =
        "window.__CORVANE__.facility('window', 'inner_position', {label: 'hud'}).then(p => { const out = []; const s = devicePixelRatio;"
        " const w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT); const range = document.createRange();"
        " for (let n = w.nextNode(); n; n = w.nextNode()) { if (!n.textContent.trim()) continue; range.selectNodeContents(n);"
        "   for (const r of range.getClientRects()) out.push([p.x + r.left * s - 4, p.y + r.top * s - 4, p.x + r.right * s + 4, p.y + r.bottom * s + 4]); }"
        " for (const e of document.querySelectorAll('[class*=mark], svg, button, hr')) { const r = e.getBoundingClientRect();"
        "   out.push([p.x + r.left * s - 4, p.y + r.top * s - 4, p.x + r.right * s + 4, p.y + r.bottom * s + 4]); }"
        " return out; })";
    // Where the coach's text was and the transcript writes nothing, the panel is one colour: the
    // widest spread of a colour channel there, and how many pixels were free to look at.
    const int x0 = coach_text["ok"][0].get<int>(), y0 = coach_text["ok"][1].get<int>();
    const int w = coach_text["ok"][2].get<int>(), h = coach_text["ok"][3].get<int>();
    const auto spread_on_screen = [&]() -> std::pair<int, int> {
        const auto texts = program->await_in("hud", written);
        if (!texts.contains("ok")) return {256, 0};
        screenshot("overlays-hud-turned.png");
        const auto pixels = testing::run_capture({"convert", (fs::path(CORVANE_ARTIFACTS_DIR) / "overlays-hud-turned.png").string(), "-crop",
                                                  std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x0) + "+" + std::to_string(y0),
                                                  "+repage", "-depth", "8", "txt:-"},
                                                 env);
        int low[3] = {255, 255, 255}, high[3] = {0, 0, 0}, seen = 0;
        std::istringstream lines(pixels);
        for (std::string line; std::getline(lines, line);) {
            int x = 0, y = 0, r = 0, g = 0, b = 0;
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &x, &y, &r, &g, &b) != 5) continue;
            const double sx = x0 + x, sy = y0 + y;
            bool covered = false;
            for (const auto& t : texts["ok"]) {
                if (sx >= t[0].get<double>() && sx <= t[2].get<double>() && sy >= t[1].get<double>() && sy <= t[3].get<double>()) covered = true;
            }
            if (covered) continue;
            ++seen;
            const int c[3] = {r, g, b};
            for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], c[i]), high[i] = std::max(high[i], c[i]);
        }
        int spread = 0;
        for (int i = 0; i < 3; ++i) spread = std::max(spread, high[i] - low[i]);
        return {spread, seen};
    };
    // A loaded display may draw the new tab late: look again until the place is clean, or the
    // bound says the old text stays.
    std::pair<int, int> last{256, 0};
    (void)testing::eventually([&] {
        last = spread_on_screen();
        return last.second > 50 && last.first <= 12;
    }, 30s);
    ASSERT_GT(last.second, 50) << "too little of the old text's place is free in the new tab to look at";
    EXPECT_LE(last.first, 12) << "something of the coach tab is still drawn";
}

// At scale 2 the shell reports physical pixels and moves windows in logical ones: the pill keeps
// its place in logical pixels, and a place beyond the screen is moved back onto it.
TEST_F(OverlaysE2E, ThePillKeepsItsPlaceInLogicalPixelsAtScaleTwoAndComesBackOntoTheScreen) {
    const fs::path prefs = dir / "config" / "com.corvane.desktop" / "app-preferences.json";
    fs::create_directories(prefs.parent_path());
    std::ofstream(prefs) << R"({"preferences": {"language": "en", "windowGeometry": {"pill-position": {"x": 5000, "y": 150}}}})";
    env = testing::program_environment(dir.string(), xvfb.display());
    env.push_back("GDK_SCALE=2");
    program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program->ok());

    // The screen is 1280 x 800 physical, 640 x 400 logical; the pill is 52 logical pixels wide.
    const Json placed = Json{{"ok", {{"x", (640 - 52) * 2}, {"y", 150 * 2}}}};
    Json seen;
    EXPECT_TRUE(testing::eventually([&] {
        seen = program->await_in("pill", "window.__CORVANE__.facility('window', 'outer_position', {label: 'pill'})");
        return seen == placed;
    }, 60s)) << seen.dump();
    EXPECT_EQ(program->await_in("pill", "window.__CORVANE__.facility('window', 'scale_factor', {label: 'pill'})"), Json({{"ok", 2}}));

    // A button released in the pill stores where it is, in logical pixels.
    program->in("pill", "window.dispatchEvent(new MouseEvent('mouseup')); return null;");
    Json stored;
    EXPECT_TRUE(testing::eventually([&] {
        stored = Json::parse(file_text(prefs), nullptr, false);
        return !stored.is_discarded() && stored["preferences"]["windowGeometry"]["pill-position"] == Json{{"x", 588}, {"y", 150}};
    }, 60s)) << stored.dump();
}

}  // namespace
}  // namespace corvane::e2e

// The main window's desktop integration in the real program under a display of the test's own:
// a close request that no page takes ends the program with 0; a page that takes close requests
// is told of each and keeps the window or closes it, and a reloaded page has to take them anew;
// a system-wide shortcut with Shift fires on the shifted press pressed through XTEST; the tray
// facility says whether anything on the display shows tray icons.

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "build_binary.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "temp_dir.hpp"
#include "x11_client.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::program_environment;

constexpr const char* kMainTitle = "Corvane";

// Polls `check` (bounded, generously) until it gives a value.
template <class F>
auto wait_for(F check, int seconds = 60) -> decltype(check()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (true) {
        auto v = check();
        if (v || std::chrono::steady_clock::now() > deadline) return v;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool marked(const fs::path& marks, const std::string& what) {
    std::ifstream in(marks);
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with(what)) return true;
    }
    return false;
}

TEST(MainWindowClose, ACloseRequestNoPageTakesEndsTheProgramWithZero) {
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    auto env = program_environment(dir.string(), xvfb.display());
    env.push_back("CORVANE_STARTUP_MARKS=" + (dir / "marks").string());
    Child program({testing::build_binary("corvane-hud").string()}, env, (dir / "program.log").string());
    X11Client x11(xvfb.display());
    const auto main = wait_for([&] { return x11.window_titled(kMainTitle); });
    ASSERT_TRUE(main) << "no main window";
    // Its application is up (and the overlays' pages load behind it): the page could have taken
    // close requests by now; it does not yet.
    ASSERT_TRUE(wait_for([&] { return marked(dir / "marks", "main app-commit") && marked(dir / "marks", "- hidden-load"); }))
        << "the main page did not come up";
    x11.request_close(*main);
    const auto code = program.wait_exit(std::chrono::seconds(60));
    ASSERT_TRUE(code) << "the program kept running with its overlays after main closed";
    EXPECT_EQ(*code, 0);
}

// The real program under WebKitWebDriver, its main window found on the display.
class MainWindowDriven : public ::testing::Test {
protected:
    void SetUp() override {
        env = program_environment(dir.string(), xvfb.display());
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
        x11 = std::make_unique<X11Client>(xvfb.display());
        main = wait_for([&] { return x11->window_titled(kMainTitle); });
        ASSERT_TRUE(main);
        pid = x11->pid_of(*main);
        ASSERT_TRUE(pid);
    }

    Json await_main(const std::string& expression) { return program->await_in("main", expression); }
    Json in_main(const std::string& script) { return program->in("main", script); }

    // The page's record of the close requests it was told of.
    Json close_requests() { return in_main("return window.__closeRequests ?? null;"); }

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<DrivenProgram> program;
    std::unique_ptr<X11Client> x11;
    std::optional<std::uint32_t> main;
    std::optional<pid_t> pid;
};

// The page listens first, then takes close requests: the shell tells it only while both hold.
constexpr const char* kTakeCloseRequests = R"JS((async () => {
  window.__closeRequests = [];
  await window.__CORVANE__.listen("window:close-requested", (p) => {
    window.__closeRequests.push(p);
    if (window.__closeRequests.length === 2) window.__CORVANE__.facility("window", "destroy", {});
  });
  await window.__CORVANE__.facility("window", "take_close_requests", { take: true });
  return true;
})())JS";

TEST_F(MainWindowDriven, APageThatTakesCloseRequestsKeepsTheWindowOrClosesItAsItDecides) {
    ASSERT_EQ(await_main(kTakeCloseRequests), Json::parse(R"({"ok":true})"));
    // The first request is the page's to decide: it keeps the window.
    x11->request_close(*main);
    const auto told = program->driver().poll("return window.__closeRequests.length;", [](const Json& v) { return v == 1; });
    ASSERT_EQ(told, 1);
    EXPECT_EQ(close_requests(), Json::parse(R"([{"label":"main"}])"));
    EXPECT_EQ(await_main("window.__CORVANE__.facility('window', 'is_visible', {})"), Json::parse(R"({"ok":true})"));
    EXPECT_TRUE(x11->window_titled(kMainTitle));
    // Only its own window: main may not take the hud's requests nor close it.
    for (const char* op : {"take_close_requests", "destroy"}) {
        const auto refused = await_main(std::string("window.__CORVANE__.facility('window', '") + op +
                                        "', {label: 'hud', take: true})");
        EXPECT_TRUE(refused.contains("err")) << op << ": " << refused;
    }
    // The second it answers by closing the window: the program ends.
    x11->request_close(*main);
    EXPECT_TRUE(wait_process_gone(*pid)) << "the program kept running after its page closed main";
}

TEST_F(MainWindowDriven, APageThatReloadedMustTakeCloseRequestsAgain) {
    ASSERT_EQ(await_main(kTakeCloseRequests), Json::parse(R"({"ok":true})"));
    in_main("location.reload(); return true;");
    // The new document has booted and has not taken them.
    program->driver().poll("return document.querySelector('[data-window-root]') && window.__closeRequests === undefined;",
                           [](const Json& v) { return v == true; });
    x11->request_close(*main);
    EXPECT_TRUE(wait_process_gone(*pid)) << "a reloaded page that took nothing kept the window";
}

TEST_F(MainWindowDriven, AShortcutWithShiftFiresOnTheShiftedPressOnly) {
    const auto registered = await_main(R"JS((async () => {
      window.__pressed = [];
      await window.__CORVANE__.listen("global-shortcut:pressed", (p) => window.__pressed.push(p));
      await window.__CORVANE__.facility("global-shortcut", "register", { shortcuts: ["Shift+Control+G", "Control+Alt+K"] });
      return true;
    })())JS");
    ASSERT_EQ(registered, Json::parse(R"({"ok":true})")) << registered;
    const auto xdotool = [&](const std::vector<std::string>& keys) {
        std::vector<std::string> argv{"xdotool", "key"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        (void)testing::run_capture(argv, env);
    };
    // Control+G without Shift is not the shortcut; Control+Alt+K after it shows that whatever
    // the first press did has arrived.
    xdotool({"ctrl+g", "ctrl+shift+g", "ctrl+alt+k"});
    const auto pressed = program->driver().poll("return window.__pressed;", [](const Json& v) { return v.is_array() && v.size() >= 2; });
    EXPECT_EQ(pressed, Json::parse(R"([{"shortcut":"Shift+Control+G","state":"Pressed"},
                                      {"shortcut":"Control+Alt+K","state":"Pressed"}])"));
}

TEST_F(MainWindowDriven, TheTrayFacilitySaysWhetherATrayShowsIconsNow) {
    const std::string ask = "window.__CORVANE__.facility('tray', 'host_available', {})";
    // Bare Xvfb, no session bus: nothing would show an icon.
    EXPECT_EQ(await_main(ask), Json::parse(R"({"ok":false})"));
    ASSERT_TRUE(x11->own_tray_selection());
    EXPECT_EQ(await_main(ask), Json::parse(R"({"ok":true})"));
    EXPECT_EQ(program->await_in("hud", ask), Json::parse(R"({"ok":true})"));
    x11->release_tray_selection();
    EXPECT_EQ(await_main(ask), Json::parse(R"({"ok":false})"));
}

}  // namespace
}  // namespace corvane::e2e

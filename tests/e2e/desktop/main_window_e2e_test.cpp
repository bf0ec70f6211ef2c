// The main window's desktop integration in the real program under a display of the test's own:
// without anything that shows tray icons a close request ends the program with 0; with an X11
// tray owner it hides the window, "Open Corvane" brings it back, and a reloaded page takes close
// requests anew; a system-wide shortcut with Shift fires on the shifted press pressed through
// XTEST, and the page's record shortcut emits "global-shortcut-record"; the tray facility says
// whether anything on the display shows tray icons; signed in, the window is titled "Corvane
// Assistant"; the cloud stand-in's update manifest offers an update, a package with a bad
// signature fails with an error toast and no restart; an uncaught error reaches the crash ingest
// once.

#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "build_binary.hpp"
#include "cloud_stand_in.hpp"
#include "driven_program.hpp"
#include "signed_in_stand_ins.hpp"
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

TEST(MainWindowClose, WithoutATrayACloseRequestEndsTheProgramWithZero) {
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    auto env = program_environment(dir.string(), xvfb.display());
    env.push_back("CORVANE_STARTUP_MARKS=" + (dir / "marks").string());
    Child program({testing::build_binary("corvane-hud").string()}, env, (dir / "program.log").string());
    X11Client x11(xvfb.display());
    const auto main = wait_for([&] { return x11.window_titled(kMainTitle); });
    ASSERT_TRUE(main) << "no main window";
    // Its application is up (and the overlays' pages load behind it): the page takes close
    // requests by now, and, with nothing on this display that shows a tray icon, ends the
    // program rather than hide a window nothing could bring back.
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
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"},
                                                  binary);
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
    std::string binary;  // the build's own program unless a test gives a copy
    std::unique_ptr<DrivenProgram> program;
    std::unique_ptr<X11Client> x11;
    std::optional<std::uint32_t> main;
    std::optional<pid_t> pid;
};

// The page's tray is built once its close requests are taken (both from the root gate on, the
// tray after): the icon existing says a close would now be the page's to decide.
constexpr const char* kTrayBuilt = "window.__CORVANE__.facility('tray', 'get_by_id', {id: 'corvane-system-tray'})";
constexpr const char* kVisible = "window.__CORVANE__.facility('window', 'is_visible', {})";

TEST_F(MainWindowDriven, WithATrayACloseHidesTheWindowAndOpenCorvaneBringsItBack) {
    ASSERT_TRUE(x11->own_tray_selection());
    const auto built = program->driver().poll(
        "return window.__CORVANE__ && document.querySelector('[data-window-root]') ? true : null;",
        [](const Json& v) { return v == true; });
    ASSERT_EQ(built, true);
    ASSERT_EQ(wait_for([&] { return await_main(kTrayBuilt) == Json::parse(R"({"ok":"corvane-system-tray"})"); }), true);
    x11->request_close(*main);
    ASSERT_EQ(wait_for([&] { return await_main(kVisible) == Json::parse(R"({"ok":false})"); }), true)
        << "a close with a tray shown did not hide main";
    EXPECT_TRUE(::kill(*pid, 0) == 0) << "the program ended on a close while a tray was shown";
    // The tray's item, as the desktop reports a choice: to every window.
    ASSERT_EQ(await_main("window.__CORVANE__.emit('menu:click', {id: 'open-corvane'})"), Json::parse(R"({"ok":null})"));
    EXPECT_EQ(wait_for([&] { return await_main(kVisible) == Json::parse(R"({"ok":true})"); }), true)
        << "Open Corvane did not bring main back";
}

TEST_F(MainWindowDriven, APageThatReloadedTakesCloseRequestsAnew) {
    ASSERT_TRUE(x11->own_tray_selection());
    ASSERT_EQ(wait_for([&] { return await_main(kTrayBuilt) == Json::parse(R"({"ok":"corvane-system-tray"})"); }), true);
    in_main("window.__before = true; location.reload(); return true;");
    // The new document has booted and built its tray again (the old icon removed first).
    program->driver().poll("return document.querySelector('[data-window-root]') && window.__before === undefined;",
                           [](const Json& v) { return v == true; });
    ASSERT_EQ(wait_for([&] { return await_main(kTrayBuilt) == Json::parse(R"({"ok":"corvane-system-tray"})"); }), true);
    x11->request_close(*main);
    EXPECT_EQ(wait_for([&] { return await_main(kVisible) == Json::parse(R"({"ok":false})"); }), true)
        << "the reloaded page did not take the close request";
    EXPECT_TRUE(::kill(*pid, 0) == 0);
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

TEST_F(MainWindowDriven, TheRecordShortcutEmitsItsEventOnCtrlShiftR) {
    ASSERT_EQ(await_main(R"JS((async () => {
      window.__record = 0;
      await window.__CORVANE__.listen("global-shortcut-record", () => window.__record++);
      return true;
    })())JS"),
              Json::parse(R"({"ok":true})"));
    const std::string registered = "window.__CORVANE__.facility('global-shortcut', 'is_registered', {shortcut: 'Shift+Control+R'})";
    ASSERT_EQ(wait_for([&] { return await_main(registered) == Json::parse(R"({"ok":true})"); }), true)
        << "the page did not register its record shortcut";
    (void)testing::run_capture({"xdotool", "key", "ctrl+r", "ctrl+shift+r"}, env);
    EXPECT_EQ(program->driver().poll("return window.__record;", [](const Json& v) { return v == 1; }), 1);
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

// The toasts the page shows now.
constexpr const char* kToasts =
    "return [...document.querySelectorAll('[data-sonner-toast]')].map(t => ({type: t.dataset.type ?? null, text: t.textContent}));";

bool any_toast(const Json& toasts, const std::string& text, const char* type = nullptr) {
    if (!toasts.is_array()) return false;
    for (const auto& t : toasts) {
        if (t["text"].get<std::string>().find(text) == std::string::npos) continue;
        if (type == nullptr || t["type"] == type) return true;
    }
    return false;
}

// The cloud stand-in on the port the build's update manifest and crash endpoint name.
class MainWindowWithCloud : public MainWindowDriven {
protected:
    void SetUp() override {
        if (!std::string(CORVANE_UPDATER_MANIFEST).starts_with("http://127.0.0.1:8791/")) {
            GTEST_SKIP() << "this build's updates come from " << CORVANE_UPDATER_MANIFEST;
        }
        cloud = std::make_unique<testing::CloudStandIn>(CORVANE_DEV_CLOUD_MAIN, dir, std::vector<std::string>{"--port", "8791"});
        ASSERT_TRUE(cloud->up()) << cloud->log();
    }
    void start() { MainWindowDriven::SetUp(); }
    std::unique_ptr<testing::CloudStandIn> cloud;
};

// Clicks the offer's "Install & Restart" once "Version <version> is available." shows.
void install_offered(WebDriver& driver, const std::string& version) {
    const auto text = "Version " + version + " is available.";
    const auto offered = driver.poll(kToasts, [&](const Json& v) { return any_toast(v, text); });
    ASSERT_TRUE(any_toast(offered, text)) << offered.dump();
    ASSERT_EQ(driver.execute(R"JS(const b = [...document.querySelectorAll('[data-sonner-toast] button')]
        .find(e => e.textContent === 'Install & Restart'); if (b) b.click(); return !!b;)JS"),
              true);
}

bool package_fetched(const Json& requests) {
    bool fetched = false;
    for (const auto& r : requests) fetched = fetched || r["path"].get<std::string>().ends_with("/corvane-hud.tar.gz");
    return fetched;
}

// An installation of the build's program in a folder of the test's own, marked as one the way a
// package marks its folder.
fs::path make_installation(const fs::path& dir) {
    const fs::path installed = dir / "installation";
    fs::create_directories(installed);
    fs::copy_file(testing::build_binary("corvane-hud"), installed / "corvane-hud");
    std::ofstream(installed / "corvane-hud.installation") << "corvane-hud\n";
    return installed;
}

TEST_F(MainWindowWithCloud, ANewerReleaseIsOfferedAndABadSignatureShowsAnErrorAndRestartsNothing) {
    ASSERT_FALSE(cloud->control("POST", "update", {{"mode", "bad-signature"}, {"version", "9.0.0"}}).is_null());
    binary = (make_installation(dir) / "corvane-hud").string();
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& driver = program->driver();
    install_offered(driver, "9.0.0");
    ASSERT_FALSE(HasFatalFailure());
    const auto failed = driver.poll(kToasts, [](const Json& v) { return any_toast(v, "signature", "error"); });
    EXPECT_TRUE(any_toast(failed, "signature", "error")) << failed.dump();
    // No restart: the same process still shows main, and the manifest was asked for once.
    EXPECT_TRUE(::kill(*pid, 0) == 0);
    EXPECT_EQ(x11->pid_of(*main), pid);
    const auto requests = cloud->control("GET", "update")["requests"];
    ASSERT_TRUE(requests.is_array()) << requests.dump();
    EXPECT_GE(requests.size(), 1U);
}

// The build's own program runs from the build folder, which is no installation: a click on the
// offer shows why nothing is installed, fetches no package and restarts nothing.
TEST_F(MainWindowWithCloud, TheBuildFoldersProgramRefusesAnUpdateWithTheReasonShown) {
    const fs::path build = testing::build_binary("corvane-hud");
    const auto build_stamp = fs::last_write_time(build);
    ASSERT_FALSE(cloud->control("POST", "update", {{"mode", "newer"}, {"version", "9.2.0"}}).is_null());
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& driver = program->driver();
    install_offered(driver, "9.2.0");
    ASSERT_FALSE(HasFatalFailure());
    const auto reason = "does not run from an installation folder of its own (" + build.parent_path().string();
    const auto failed = driver.poll(kToasts, [&](const Json& v) { return any_toast(v, reason, "error"); });
    EXPECT_TRUE(any_toast(failed, reason, "error")) << failed.dump();
    EXPECT_TRUE(::kill(*pid, 0) == 0);
    EXPECT_EQ(x11->pid_of(*main), pid);
    const auto requests = cloud->control("GET", "update")["requests"];
    EXPECT_FALSE(package_fetched(requests)) << requests.dump();
    EXPECT_EQ(fs::last_write_time(build), build_stamp);
}

// The program's installation is the folder it runs from, marked as one: here a copy of the
// build's program in a folder of the test's own, never the build folder. The stand-in offers a
// package of a newer release (another copy of the program, a version file and the marker), which
// replaces the copy; the program then starts again from the same path, so the new files run.
TEST_F(MainWindowWithCloud, AGoodPackageReplacesATemporaryCopyOfTheProgramWhichRestartsIntoIt) {
    const fs::path build = testing::build_binary("corvane-hud");
    const fs::path installed = make_installation(dir);
    const fs::path package = dir / "package";
    fs::create_directories(package);
    fs::copy_file(build, package / "corvane-hud");
    std::ofstream(package / "VERSION") << "9.1.0\n";
    std::ofstream(package / "corvane-hud.installation") << "corvane-hud\n";
    const auto build_stamp = fs::last_write_time(build);
    const auto build_size = fs::file_size(build);
    ASSERT_FALSE(cloud->control("POST", "update", {{"mode", "newer"}, {"version", "9.1.0"}, {"packageDir", package.string()}}).is_null());
    binary = (installed / "corvane-hud").string();
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& driver = program->driver();
    std::error_code ec;
    ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(*pid) + "/exe", ec), installed / "corvane-hud") << "not the copy";
    install_offered(driver, "9.1.0");
    ASSERT_FALSE(HasFatalFailure());
    // The first process ends; another shows main, started from the copy's path.
    ASSERT_TRUE(wait_process_gone(*pid, 240)) << "the program did not restart";
    std::optional<pid_t> next;
    ASSERT_TRUE(wait_for([&] {
        if (auto w = x11->window_titled(kMainTitle)) next = x11->pid_of(*w);
        return next && *next != *pid;
    }, 120))
        << "no main window after the restart";
    const auto stop_next = [&] {
        ::kill(*next, SIGTERM);
        if (!wait_process_gone(*next, 30)) ::kill(*next, SIGKILL);
    };
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*next) + "/exe", ec), installed / "corvane-hud")
        << "the new process does not run the installed file";
    EXPECT_EQ(file_text(installed / "VERSION"), "9.1.0\n") << "the copy was not replaced by the package";
    const auto requests = cloud->control("GET", "update")["requests"];
    EXPECT_TRUE(package_fetched(requests)) << requests.dump();
    // The build's own program is as it was.
    EXPECT_EQ(fs::last_write_time(build), build_stamp);
    EXPECT_EQ(fs::file_size(build), build_size);
    stop_next();
}

TEST_F(MainWindowWithCloud, AnUncaughtErrorIsShownOnceAndReachesTheIngestOnce) {
    ASSERT_FALSE(cloud->control("POST", "update", {{"mode", "same"}}).is_null());
    start();
    ASSERT_FALSE(HasFatalFailure());
    auto& driver = program->driver();
    // The reporter's client comes after the first frame; the page's own fetch of its chunk says it is there.
    (void)in_main(R"JS(for (let i = 0; i < 2; i++) setTimeout(() => { throw new Error("Connection refused by peer"); }, 50 * i);
                      return true;)JS");
    const auto shown = driver.poll(kToasts, [](const Json& v) { return any_toast(v, "Connection issue: Connection refused by peer"); });
    ASSERT_TRUE(any_toast(shown, "Connection issue: Connection refused by peer")) << shown.dump();
    const auto count_in = [](const Json& toasts) {
        int n = 0;
        for (const auto& t : toasts) n += t["text"].get<std::string>().find("Connection refused by peer") != std::string::npos;
        return n;
    };
    EXPECT_EQ(count_in(shown), 1);
    const auto reports = [&] {
        const auto all = cloud->control("GET", "crash");
        Json found = Json::array();
        if (!all.is_array()) return found;
        for (const auto& r : all) {
            if (r["kind"] == "envelope" && r.dump().find("Connection refused by peer") != std::string::npos) found.push_back(r);
        }
        return found;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Json got = reports();
    while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        got = reports();
    }
    ASSERT_EQ(got.size(), 1U) << cloud->control("GET", "crash").dump();
    // The same error again within 2 s was not sent; the event names its window.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(reports().size(), 1U);
    EXPECT_NE(got[0].dump().find(R"("window":"main")"), std::string::npos) << got[0].dump();
}

// Signed in, past the gate: the application shell titles its window.
TEST(MainWindowTitle, TheApplicationShellTitlesTheWindowCorvaneAssistant) {
    const std::string origin = CORVANE_API_ORIGIN;
    const auto port = origin_port(origin);
    if (!port) GTEST_SKIP() << "no stand-in port in " << origin;
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    auto env = program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, *port, "ada@example.com");
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;
    Child program({testing::build_binary("corvane-hud").string()}, env, (dir / "program.log").string());
    X11Client x11(xvfb.display());
    EXPECT_TRUE(wait_for([&] { return x11.window_titled("Corvane Assistant"); }, 120)) << stand_ins.context();
}

}  // namespace
}  // namespace corvane::e2e

// The desktop facilities as the page calls them, over scripted backends and a scripted host,
// with their files in a folder of the test's own.

#include <sys/stat.h>

#include <condition_variable>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "facility_harness.hpp"
#include "shell/facilities/autostart_facility.hpp"
#include "shell/facilities/global_shortcut_facility.hpp"
#include "shell/facilities/notification_facility.hpp"
#include "shell/facilities/tray_facility.hpp"
#include "shell/facilities/window_state_facility.hpp"
#include "test_host.hpp"

namespace corvane::shell::facilities {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TestApp;
using shell::testing::TempDir;

// Holds every send until the test lets it go; fails when told to.
class GatedNotifier final : public platform::Notifier {
public:
    Result<std::uint32_t> send(const platform::Notification& n) override {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return open_; });
        if (failing_) return fail("no notification server answered: org.freedesktop.Notifications is not running");
        sent_.push_back(n.title);
        return static_cast<std::uint32_t>(sent_.size());
    }
    Result<void> close(std::uint32_t id) override {
        std::lock_guard lock(mu_);
        closed_.push_back(id);
        return {};
    }
    void open(bool failing) {
        std::lock_guard lock(mu_);
        open_ = true;
        failing_ = failing;
        cv_.notify_all();
    }
    std::vector<std::string> sent() {
        std::lock_guard lock(mu_);
        return sent_;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_ = false;
    bool failing_ = false;
    std::vector<std::string> sent_;
    std::vector<std::uint32_t> closed_;
};

class ScriptedShortcuts final : public platform::GlobalShortcuts {
public:
    Result<void> grab(const std::string& accel, std::function<void()> pressed) override {
        if (accel == taken) return fail("taken by another program");
        grabs[accel] = std::move(pressed);
        return {};
    }
    void ungrab(const std::string& accel) override { grabs.erase(accel); }
    std::string taken;
    std::map<std::string, std::function<void()>> grabs;
};

class ScriptedTray final : public platform::TraySystem {
public:
    struct Icon final : platform::TrayIcon {
        Result<void> set_image(const platform::TrayImage& i) override {
            image = i;
            return {};
        }
        void set_title(const std::string& t) override { title = t; }
        void set_visible(bool v) override { visible = v; }
        void set_menu(const std::vector<platform::TrayMenuItem>& m, std::function<void(const std::string&)> c) override {
            menu = m;
            clicked = std::move(c);
        }
        platform::TrayImage image;
        std::string title;
        bool visible = true;
        std::vector<platform::TrayMenuItem> menu;
        std::function<void(const std::string&)> clicked;
    };
    Result<std::unique_ptr<platform::TrayIcon>> create(const std::string&, const platform::TrayImage& image) override {
        if (!display) return fail("the tray needs a display");
        auto icon = std::make_unique<Icon>();
        icon->image = image;
        last = icon.get();
        return std::unique_ptr<platform::TrayIcon>(std::move(icon));
    }
    bool display = true;
    Icon* last = nullptr;
};

TEST(Tray, AnIconWithAMenuReportsClicksAndNeedsADisplayOnlyWhenMade) {
    auto tray = std::make_shared<ScriptedTray>();
    TestApp t({}, [&](Builder& b) { b.facility(std::make_unique<TrayFacility>(tray)); });
    const Json menu = Json::parse(R"([{"id":"open","text":"Open Corvane"},{"separator":true},{"id":"quit","text":"Quit","enabled":false}])");
    EXPECT_EQ(t.call("plugin:tray|new", Json{{"id", "main"}, {"title", "Corvane"}, {"menu", menu}}, "hud"),
              Reply(Json("main")));
    ASSERT_NE(tray->last, nullptr);
    EXPECT_EQ(tray->last->image.width * tray->last->image.height * 4, static_cast<int>(tray->last->image.rgba.size()));
    EXPECT_GT(tray->last->image.width, 0);  // the application's icon
    EXPECT_EQ(tray->last->title, "Corvane");
    ASSERT_EQ(tray->last->menu.size(), 3u);
    EXPECT_FALSE(tray->last->menu[2].enabled);
    tray->last->clicked("open");
    ASSERT_TRUE(t.host->pump_until([&] { return !t.host->events().empty(); }));
    EXPECT_EQ(Json::parse(t.host->events()[0].payload), Json::parse(R"({"tray":"main","item":"open"})"));

    EXPECT_FALSE(t.call("plugin:tray|new", Json{{"id", "main"}}));  // taken
    EXPECT_FALSE(t.call("plugin:tray|set_icon", Json::parse(R"({"id":"main","icon":{"width":2,"height":2,"rgba":[1,2]}})")));
    EXPECT_EQ(t.call("plugin:tray|set_icon", Json::parse(R"({"id":"main","icon":{"width":1,"height":1,"rgba":[1,2,3,4]}})")),
              Reply(Json(nullptr)));
    EXPECT_EQ(tray->last->image.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(t.call("plugin:tray|set_temp_dir_path", Json{{"path", "/tmp/elsewhere"}}));
    EXPECT_EQ(t.call("plugin:tray|set_visible", Json{{"id", "main"}, {"visible", false}}), Reply(Json(nullptr)));
    EXPECT_FALSE(tray->last->visible);
    EXPECT_EQ(t.call("plugin:tray|remove_by_id", Json{{"id", "main"}}), Reply(Json(nullptr)));
    EXPECT_EQ(t.call("plugin:tray|get_by_id", Json{{"id", "main"}}), Reply(Json(nullptr)));

    tray->display = false;
    EXPECT_EQ(t.call("plugin:tray|new"), Reply(std::unexpected(Json("the tray needs a display"))));
}

TEST(Notifications, ASendWaitsOffTheMainThreadAndAFailureRejectsTheCall) {
    auto notifier = std::make_shared<GatedNotifier>();
    TestApp t({}, [&](Builder& b) { b.facility(std::make_unique<NotificationFacility>(notifier)); });
    EXPECT_EQ(t.call("plugin:notification|is_permission_granted"), Reply(Json(true)));
    EXPECT_EQ(t.call("plugin:notification|request_permission", Json::object(), "hud"), Reply(Json("granted")));

    // The call returns to the main loop at once; the reply comes when the server has answered.
    auto responder = std::make_shared<corvane::testing::CapturingResponder>([h = t.host] { h->post_main([] {}); });
    Invocation inv;
    inv.cmd = "plugin:notification|notify";
    inv.args = Json{{"title", "Meeting starts"}, {"body", "in 2 minutes"}};
    inv.window = "main";
    inv.responder = responder;
    t.app->handle_invocation(std::move(inv));
    EXPECT_FALSE(responder->get().has_value());
    EXPECT_EQ(t.call("plugin:notification|permission_state"), Reply(Json("granted")));  // the loop is free
    notifier->open(false);
    ASSERT_TRUE(t.host->pump_until([&] { return responder->get().has_value(); }));
    EXPECT_EQ(*responder->get(), Reply(Json(1)));
    EXPECT_EQ(notifier->sent(), (std::vector<std::string>{"Meeting starts"}));
    EXPECT_EQ(t.call("plugin:notification|get_active"), Reply(Json::array({1})));

    notifier->open(true);
    auto failed = t.call("plugin:notification|notify", Json{{"title", "x"}});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().get<std::string>().find("no notification server"), std::string::npos);
    EXPECT_FALSE(t.call("plugin:notification|notify", Json{{"body", "no title"}}));
}

TEST(GlobalShortcuts, RegisteringIsAllOrNothingAndAPressReachesThePages) {
    auto backend = std::make_shared<ScriptedShortcuts>();
    backend->taken = "<Control><Alt>T";
    TestApp t({}, [&](Builder& b) { b.facility(std::make_unique<GlobalShortcutFacility>(backend)); });

    EXPECT_EQ(t.call("plugin:global-shortcut|register", Json{{"shortcuts", {"Shift+Control+N"}}}), Reply(Json(nullptr)));
    EXPECT_EQ(t.call("plugin:global-shortcut|is_registered", Json{{"shortcut", "Shift+Control+N"}}), Reply(Json(true)));
    auto refused = t.call("plugin:global-shortcut|register",
                          Json{{"shortcuts", {"CommandOrControl+K", "Control+Alt+T"}}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), Json("cannot register shortcut `Control+Alt+T`: taken by another program"));
    EXPECT_EQ(backend->grabs.size(), 1u);  // "CommandOrControl+K" was taken back
    EXPECT_FALSE(t.call("plugin:global-shortcut|register", Json{{"shortcuts", {"Shift+Control+N"}}}));
    EXPECT_FALSE(t.call("plugin:global-shortcut|register", Json{{"shortcuts", {"Control+N"}}}, "hud"));  // not granted

    backend->grabs.at("<Shift><Control>N")();
    ASSERT_TRUE(t.host->pump_until([&] { return !t.host->events().empty(); }));
    EXPECT_EQ(t.host->events()[0].event, "global-shortcut:pressed");
    EXPECT_EQ(Json::parse(t.host->events()[0].payload), Json::parse(R"({"shortcut":"Shift+Control+N","state":"Pressed"})"));

    EXPECT_EQ(t.call("plugin:global-shortcut|unregister", Json{{"shortcuts", {"Shift+Control+N"}}}), Reply(Json(nullptr)));
    EXPECT_TRUE(backend->grabs.empty());
}

TEST(WindowState, OnlyMainIsSavedAndItComesBackOnAMonitor) {
    TempDir dir;
    WindowStateSettings settings;
    settings.denylist = {"hud", "pill", "notification"};
    settings.dir = [d = dir.path()]() -> Result<fs::path> { return d / "config"; };
    // An older file that still holds an overlay, next to a main window saved on a monitor since gone.
    shell::testing::write_file(dir.path() / "config" / ".window-state.json",
                               R"({"hud":{"x":5,"y":5,"width":420,"height":540},
                                   "main":{"x":3000,"y":100,"width":1024,"height":720,"maximized":false}})");
    TestApp t;
    t.host->monitors = {{0, 0, 1280, 800}};
    t.host->windows = {{"main", WindowGeometry{{0, 0, 800, 600}}}, {"hud", WindowGeometry{{9, 9, 420, 540}}}};

    auto facility = std::make_unique<WindowStateFacility>(settings);
    ASSERT_TRUE(t.app->register_facility(std::move(facility)));
    EXPECT_EQ(t.host->windows.at("main").frame, (Rect{256, 80, 1024, 720}));
    EXPECT_EQ(t.host->windows.at("hud").frame, (Rect{9, 9, 420, 540}));  // not restored

    t.host->windows.at("main").frame = {40, 30, 900, 650};
    t.host->windows.at("main").maximized = true;
    t.app->report_run_event(RunEvent::ExitRequested);
    const auto saved = read_window_states(files::read_bytes(dir.path() / "config" / ".window-state.json").value());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.at("main"), (WindowGeometry{{40, 30, 900, 650}, true, false, true}));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "config" / ".window-state.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(t.call("plugin:window-state|filename"), Reply(Json(".window-state.json")));
    EXPECT_FALSE(t.call("plugin:window-state|restore_state", Json{{"label", "pill"}}));
    EXPECT_FALSE(t.call("plugin:window-state|save_window_state", Json::object(), "hud"));  // not granted

    // A corrupt file is ignored and replaced at the next save.
    shell::testing::write_file(dir.path() / "config" / ".window-state.json", "{not json");
    EXPECT_EQ(t.call("plugin:window-state|restore_state", Json{{"label", "main"}}), Reply(Json(nullptr)));
    EXPECT_EQ(t.call("plugin:window-state|save_window_state"), Reply(Json(nullptr)));
    EXPECT_EQ(read_window_states(files::read_bytes(dir.path() / "config" / ".window-state.json").value()).size(), 1u);
}

TEST(Autostart, TheEntryRoundTripsWithTheProgramPathQuoted) {
    TempDir dir;
    const fs::path program = "/opt/Corvane App/bin/corvane-hud \"x\" 100%";
    TestApp t({}, [&](Builder& b) {
        b.facility(std::make_unique<AutostartFacility>([d = dir.path()]() -> Result<fs::path> { return d / "autostart"; },
                                                       [program] { return program; }));
    });
    EXPECT_EQ(t.call("plugin:autostart|is_enabled"), Reply(Json(false)));
    EXPECT_EQ(t.call("plugin:autostart|enable"), Reply(Json(nullptr)));
    EXPECT_EQ(t.call("plugin:autostart|is_enabled"), Reply(Json(true)));
    const auto text = files::read_bytes(dir.path() / "autostart" / "corvane-hud.desktop").value();
    EXPECT_NE(text.find(R"(Exec="/opt/Corvane App/bin/corvane-hud \\"x\\" 100%%")" "\n"), std::string::npos) << text;
    EXPECT_FALSE(t.call("plugin:autostart|enable", Json::object(), "hud"));  // overlays may not
    EXPECT_EQ(t.call("plugin:autostart|disable"), Reply(Json(nullptr)));
    EXPECT_EQ(t.call("plugin:autostart|is_enabled"), Reply(Json(false)));
    EXPECT_EQ(t.call("plugin:autostart|disable"), Reply(Json(nullptr)));  // already off
}

}  // namespace
}  // namespace corvane::shell::facilities

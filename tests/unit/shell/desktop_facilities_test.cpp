// The desktop facilities as the page calls them, over scripted backends and a scripted host,
// with their files in a folder of the test's own.

#include <sys/stat.h>

#include <condition_variable>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "facility_harness.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "shell/facilities/autostart_facility.hpp"
#include "shell/facilities/global_shortcut_facility.hpp"
#include "shell/facilities/menu_facility.hpp"
#include "shell/facilities/notification_facility.hpp"
#include "shell/facilities/tray_facility.hpp"
#include "shell/facilities/updater_facility.hpp"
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

using platform::MenuEntry;
using platform::fake::FakeMenuPopups;
using platform::fake::FakeTray;

// An application with the menu and tray facilities sharing one set of menus, over fakes.
struct MenuApp {
    std::shared_ptr<FakeTray> tray = std::make_shared<FakeTray>();
    std::shared_ptr<FakeMenuPopups> popups = std::make_shared<FakeMenuPopups>();
    TestApp t{{}, [this](Builder& b) {
                  auto menus = std::make_shared<MenuModel>();
                  b.facility(std::make_unique<MenuFacility>(menus, popups));
                  b.facility(std::make_unique<TrayFacility>(tray, menus));
              }};

    // Makes an item and answers its rid.
    std::uint32_t make(const std::string& kind, Json options = Json::object(), const std::string& window = "main") {
        auto r = t.call("plugin:menu|new", Json{{"kind", kind}, {"options", std::move(options)}}, window);
        EXPECT_TRUE(r) << kind << ": " << (r ? "" : r.error().dump());
        return r ? (*r)["rid"].get<std::uint32_t>() : 0;
    }
    Json clicks() const {
        Json out = Json::array();
        for (const auto& e : t.host->events()) {
            if (e.event == kMenuClickEvent) out.push_back(Json::parse(e.payload)["id"]);
        }
        return out;
    }
};

}  // namespace
}  // namespace corvane::shell::facilities

namespace corvane::platform {
void PrintTo(const MenuEntry& e, std::ostream* os) {
    *os << "{" << static_cast<int>(e.kind) << " " << e.id << " '" << e.text << "' " << e.accelerator
        << (e.enabled ? "" : " disabled") << (e.checked ? " checked" : "") << " [";
    for (const auto& c : e.children) PrintTo(c, os);
    *os << "]}";
}
}  // namespace corvane::platform

namespace corvane::shell::facilities {
namespace {

MenuEntry entry(MenuEntry::Kind kind, std::string id, std::string text, std::string accel = "") {
    MenuEntry e;
    e.kind = kind;
    e.id = std::move(id);
    e.text = std::move(text);
    e.accelerator = std::move(accel);
    return e;
}

TEST(Menus, TheTrayShowsAPageBuiltMenuKeepsItCurrentAndReportsChoices) {
    MenuApp m;
    const auto open = m.make("MenuItem", {{"id", "open-corvane"}, {"text", "Open Corvane"}});
    const auto mute = m.make("Check", {{"id", "mute"}, {"text", "Mute"}, {"accelerator", "CommandOrControl+Shift+M"}});
    const auto line = m.make("Predefined", {{"item", "Separator"}});
    const auto quit = m.make("Predefined", {{"id", "quit"}, {"item", "Quit"}});
    const auto more = m.make("Submenu", {{"id", "more"}, {"text", "More"}, {"items", {quit}}});
    const auto menu = m.make("Menu", {{"items", {open, mute, line, more}}}, "hud");  // overlays may build menus too
    ASSERT_EQ(m.t.call("plugin:tray|new", Json{{"id", "corvane-system-tray"}, {"menu", menu}, {"tooltip", "Corvane"}}),
              Reply(Json("corvane-system-tray")));
    ASSERT_NE(m.tray->last, nullptr);
    auto& icon = *m.tray->last;
    EXPECT_EQ(icon.title, "Corvane");
    auto submenu = entry(MenuEntry::Kind::Submenu, "more", "More");
    submenu.children = {entry(MenuEntry::Kind::Item, "quit", "Quit", "<Control>Q")};
    const std::vector<MenuEntry> drawn{entry(MenuEntry::Kind::Item, "open-corvane", "Open Corvane"),
                                       entry(MenuEntry::Kind::Check, "mute", "Mute", "<Control><Shift>M"),
                                       entry(MenuEntry::Kind::Separator, "", ""), submenu};
    EXPECT_EQ(icon.menu, drawn);

    // A choice reaches every page; a check item flips its mark and the tray redraws it.
    ASSERT_TRUE(icon.choose("open-corvane"));
    ASSERT_TRUE(icon.choose("mute"));
    ASSERT_TRUE(m.t.host->pump_until([&] { return m.clicks().size() == 2; }));
    EXPECT_EQ(m.clicks(), Json::parse(R"(["open-corvane","mute"])"));
    EXPECT_EQ(m.t.call("plugin:menu|is_checked", Json{{"rid", mute}}), Reply(Json(true)));
    EXPECT_TRUE(icon.menu[1].checked);

    // Changes made by the page show at once; a disabled item cannot be chosen.
    EXPECT_EQ(m.t.call("plugin:menu|set_text", Json{{"rid", open}, {"text", "Show Corvane"}}), Reply(Json(nullptr)));
    EXPECT_EQ(m.t.call("plugin:menu|set_enabled", Json{{"rid", open}, {"enabled", false}}), Reply(Json(nullptr)));
    EXPECT_EQ(icon.menu[0].text, "Show Corvane");
    EXPECT_FALSE(icon.choose("open-corvane"));
    EXPECT_EQ(m.t.call("plugin:menu|text", Json{{"rid", open}}), Reply(Json("Show Corvane")));
    EXPECT_EQ(m.t.call("plugin:menu|set_checked", Json{{"rid", mute}, {"checked", false}}), Reply(Json(nullptr)));
    EXPECT_FALSE(icon.menu[1].checked);

    // "Quit" ends the program after the pages heard of it.
    ASSERT_TRUE(icon.choose("quit"));
    EXPECT_EQ(m.t.host->exit_code(), std::optional<int>(0));

    // Another menu for the same icon; the old one no longer redraws it.
    const auto other = m.make("Menu", {{"items", {open}}});
    EXPECT_EQ(m.t.call("plugin:tray|set_menu", Json{{"id", "corvane-system-tray"}, {"menu", other}}), Reply(Json(nullptr)));
    EXPECT_EQ(m.t.call("plugin:menu|remove", Json{{"rid", menu}, {"item", mute}}), Reply(Json(nullptr)));
    ASSERT_EQ(icon.menu.size(), 1u);
    EXPECT_EQ(icon.menu[0].text, "Show Corvane");
    EXPECT_FALSE(m.t.call("plugin:tray|set_menu", Json{{"id", "corvane-system-tray"}, {"menu", open}}));  // an item
    EXPECT_EQ(icon.menu.size(), 1u);
}

TEST(Menus, ItemsAreArrangedByPositionAndFoundByIdInSubmenus) {
    MenuApp m;
    const auto a = m.make("MenuItem", {{"id", "a"}, {"text", "A"}});
    const auto b = m.make("MenuItem", {{"id", "b"}, {"text", "B"}});
    const auto c = m.make("MenuItem", {{"id", "c"}, {"text", "C"}});
    const auto deep = m.make("Icon", {{"id", "deep"}, {"text", "Deep"}, {"icon", {{"width", 1}, {"height", 1}, {"rgba", {1, 2, 3, 4}}}}});
    const auto sub = m.make("Submenu", {{"id", "sub"}, {"text", "Sub"}, {"items", {deep}}});
    const auto menu = m.make("Menu");
    auto ids = [&] {
        Json out = Json::array();
        const Json items = m.t.call("plugin:menu|items", Json{{"rid", menu}}).value();
        for (const auto& item : items) out.push_back(item["id"]);
        return out;
    };
    EXPECT_TRUE(m.t.call("plugin:menu|append", Json{{"rid", menu}, {"items", {b}}}));
    EXPECT_TRUE(m.t.call("plugin:menu|prepend", Json{{"rid", menu}, {"items", {a}}}));
    EXPECT_TRUE(m.t.call("plugin:menu|insert", Json{{"rid", menu}, {"items", {c, sub}}, {"position", 1}}));
    EXPECT_EQ(ids(), Json::parse(R"(["a","c","sub","b"])"));
    EXPECT_EQ(m.t.call("plugin:menu|remove_at", Json{{"rid", menu}, {"position", 1}}), Reply(Json(c)));
    EXPECT_EQ(m.t.call("plugin:menu|remove_at", Json{{"rid", menu}, {"position", 9}}), Reply(Json(nullptr)));
    EXPECT_EQ(ids(), Json::parse(R"(["a","sub","b"])"));
    EXPECT_EQ(m.t.call("plugin:menu|get", Json{{"rid", menu}, {"id", "deep"}}),
              Reply(Json{{"rid", deep}, {"id", "deep"}, {"kind", "Icon"}}));
    EXPECT_EQ(m.t.call("plugin:menu|get", Json{{"rid", menu}, {"id", "c"}}), Reply(Json(nullptr)));

    // A popup over the calling window is placed in screen coordinates.
    m.t.host->windows = {{"hud", WindowGeometry{{100, 200, 420, 540}}}};
    EXPECT_EQ(m.t.call("plugin:menu|popup", Json{{"rid", menu}, {"at", {{"x", 5}, {"y", 7}}}}, "hud"), Reply(Json(nullptr)));
    EXPECT_EQ(m.popups->shown_at, (std::optional<std::pair<int, int>>{{105, 207}}));
    ASSERT_EQ(m.popups->shown.size(), 3u);
    EXPECT_EQ(m.popups->shown[1].children.at(0).icon, (platform::Image{1, 1, {1, 2, 3, 4}}));
    ASSERT_TRUE(m.popups->choose("deep"));
    ASSERT_TRUE(m.t.host->pump_until([&] { return m.clicks().size() == 1; }));
    EXPECT_EQ(m.clicks(), Json::parse(R"(["deep"])"));
    m.popups->display = false;
    EXPECT_EQ(m.t.call("plugin:menu|popup", Json{{"rid", menu}}), Reply(std::unexpected(Json("a context menu needs a display"))));
}

TEST(Menus, CallsThatCannotWorkAreRefusedWithTheReasonAndChangeNothing) {
    MenuApp m;
    const auto item = m.make("MenuItem", {{"id", "item"}, {"text", "Item"}});
    const auto sub = m.make("Submenu", {{"text", "Sub"}});
    const auto inner = m.make("Submenu", {{"text", "Inner"}});
    const auto menu = m.make("Menu", {{"items", {sub}}});
    ASSERT_TRUE(m.t.call("plugin:menu|append", Json{{"rid", sub}, {"items", {inner}}}));
    struct Case {
        const char* op;
        Json args;
        const char* why;
    };
    const std::vector<Case> cases{
        {"new", {{"kind", "Slider"}}, "unknown menu item kind `Slider`"},
        {"new", {{"kind", "MenuItem"}, {"options", {{"id", "item"}}}}, "a menu item with the id `item` exists already"},
        {"new", {{"kind", "MenuItem"}, {"options", {{"accelerator", "Control+Nope"}}}}, "accelerator `Control+Nope`"},
        {"new", {{"kind", "Predefined"}, {"options", {{"item", "Undo"}}}}, "predefined menu item \\\"Undo\\\" is not offered here"},
        {"append", {{"rid", inner}, {"items", {sub}}}, "would hold itself"},
        {"append", {{"rid", sub}, {"items", {menu}}}, "a menu cannot be put inside another"},
        {"append", {{"rid", item}, {"items", {sub}}}, "holds no items"},
        {"append", {{"rid", menu}, {"items", {item, 99}}}, "no menu item 99"},
        {"insert", {{"rid", menu}, {"items", {item}}, {"position", 5}}, "position 5 is past the end"},
        {"set_checked", {{"rid", item}, {"checked", true}}, "has no check mark"},
        {"set_icon", {{"rid", item}}, "has no icon"},
        {"set_accelerator", {{"rid", item}, {"accelerator", "Shift"}}, "accelerator `Shift`"},
        {"text", {{"rid", 99}}, "no menu item 99"},
        {"set_as_app_menu", {{"rid", menu}}, "no menu bar"},
        {"set_as_help_menu", {{"rid", sub}}, "no menu bar"},
    };
    for (const auto& c : cases) {
        auto r = m.t.call(std::string("plugin:menu|") + c.op, c.args);
        ASSERT_FALSE(r) << c.op << " " << c.args.dump();
        EXPECT_NE(r.error().dump().find(c.why), std::string::npos) << c.op << ": " << r.error().dump();
    }
    // Nothing of the refused calls stuck.
    EXPECT_EQ(m.t.call("plugin:menu|items", Json{{"rid", menu}}).value().size(), 1u);
    EXPECT_EQ(m.t.call("plugin:menu|items", Json{{"rid", sub}}).value().size(), 1u);
    EXPECT_EQ(m.t.call("plugin:menu|set_accelerator", Json{{"rid", item}, {"accelerator", nullptr}}), Reply(Json(nullptr)));
}

// Menus a page nests as deep or as wide as it likes stop at the bounds with the reason, and what
// stands within them is drawn whole.
TEST(Menus, NestingStopsAtTheDepthBoundAndAMenuAtTheEntryBound) {
    MenuApp m;
    auto refusal = [&](const Reply& r) { return r ? std::string("taken") : r.error().get<std::string>(); };
    const std::string too_deep = fmt::format("menus nest at most {} levels deep", kMaxMenuDepth);

    // A chain of 30,000 submenus, each made holding the one before: the first too deep is refused.
    std::vector<std::uint32_t> chain{m.make("MenuItem", {{"text", "Bottom"}})};
    for (int i = 0; i < 30000; ++i) {
        auto r = m.t.call("plugin:menu|new", Json{{"kind", "Submenu"}, {"options", {{"text", "Down"}, {"items", {chain.back()}}}}});
        if (!r) {
            EXPECT_EQ(refusal(r), too_deep);
            break;
        }
        chain.push_back((*r)["rid"].get<std::uint32_t>());
    }
    ASSERT_EQ(chain.size(), kMaxMenuDepth + 1) << "an item and a submenu for each level";

    // Appended into a menu, the deepest submenu would be one level too many; the one below fits.
    const auto menu = m.make("Menu");
    EXPECT_EQ(refusal(m.t.call("plugin:menu|append", Json{{"rid", menu}, {"items", {chain.back()}}})), too_deep);
    EXPECT_EQ(m.t.call("plugin:menu|append", Json{{"rid", menu}, {"items", {chain[kMaxMenuDepth - 1]}}}), Reply(Json(nullptr)));
    // A chain built downwards hits the same bound: the bottom submenu cannot take one more level.
    const auto extra = m.make("Submenu", {{"text", "Extra"}});
    EXPECT_EQ(refusal(m.t.call("plugin:menu|append", Json{{"rid", chain[1]}, {"items", {extra}}})), too_deep);
    EXPECT_EQ(m.t.call("plugin:menu|items", Json{{"rid", chain[1]}}).value().size(), 1u) << "the refused append left nothing";
    EXPECT_EQ(m.t.call("plugin:menu|popup", Json{{"rid", menu}}), Reply(Json(nullptr)));
    std::size_t levels = 0;
    for (const auto* e = &m.popups->shown; !e->empty(); e = &e->front().children) ++levels;
    EXPECT_EQ(levels, kMaxMenuDepth);
    EXPECT_EQ(m.t.call("plugin:menu|get", Json{{"rid", menu}, {"id", "nowhere"}}), Reply(Json(nullptr)));

    // Each level holding the one below ten times: the entries grow tenfold a level, and the level
    // that would show more than the bound is refused.
    std::vector<std::uint32_t> items;
    for (int i = 0; i < 10; ++i) items.push_back(m.make("MenuItem", {{"text", "Leaf"}}));
    std::uint32_t level = m.make("Submenu", {{"text", "Wide"}, {"items", items}});
    std::size_t shown = 10;
    for (;;) {
        std::vector<std::uint32_t> ten(10, level);
        auto r = m.t.call("plugin:menu|new", Json{{"kind", "Submenu"}, {"options", {{"text", "Wider"}, {"items", ten}}}});
        if (!r) {
            EXPECT_EQ(refusal(r), fmt::format("a menu shows at most {} entries, its submenus' included", kMaxMenuEntries));
            break;
        }
        shown = 10 * (shown + 1);
        ASSERT_LE(shown, kMaxMenuEntries);
        level = (*r)["rid"].get<std::uint32_t>();
    }
    const auto wide = m.make("Menu", {{"items", {level}}});
    EXPECT_EQ(m.t.call("plugin:menu|popup", Json{{"rid", wide}}), Reply(Json(nullptr)));
    EXPECT_EQ(m.popups->shown.size(), 1u);
    EXPECT_EQ(m.popups->shown[0].children.size(), 10u);
}

TEST(Tray, AnIconNeedsADisplayOnlyWhenMadeAndTakesOnlyWellFormedImages) {
    MenuApp m;
    EXPECT_EQ(m.t.call("plugin:tray|new", Json{{"id", "main"}, {"title", "Corvane"}}, "hud"), Reply(Json("main")));
    ASSERT_NE(m.tray->last, nullptr);
    auto& icon = *m.tray->last;
    EXPECT_EQ(icon.image.width * icon.image.height * 4, static_cast<int>(icon.image.rgba.size()));
    EXPECT_GT(icon.image.width, 0);  // the application's icon
    EXPECT_FALSE(m.t.call("plugin:tray|new", Json{{"id", "main"}}));  // taken
    EXPECT_FALSE(m.t.call("plugin:tray|new", Json{{"id", "other"}, {"menu", 42}}));  // no such menu
    EXPECT_FALSE(m.t.call("plugin:tray|set_icon", Json::parse(R"({"id":"main","icon":{"width":2,"height":2,"rgba":[1,2]}})")));
    EXPECT_EQ(m.t.call("plugin:tray|set_icon", Json::parse(R"({"id":"main","icon":{"width":1,"height":1,"rgba":[1,2,3,4]}})")),
              Reply(Json(nullptr)));
    EXPECT_EQ(icon.image.rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(m.t.call("plugin:tray|set_temp_dir_path", Json{{"path", "/tmp/elsewhere"}}));
    EXPECT_EQ(m.t.call("plugin:tray|set_visible", Json{{"id", "main"}, {"visible", false}}), Reply(Json(nullptr)));
    EXPECT_FALSE(icon.visible);
    EXPECT_EQ(m.t.call("plugin:tray|remove_by_id", Json{{"id", "main"}}), Reply(Json(nullptr)));
    EXPECT_EQ(m.t.call("plugin:tray|get_by_id", Json{{"id", "main"}}), Reply(Json(nullptr)));

    m.tray->display = false;
    EXPECT_EQ(m.t.call("plugin:tray|new"), Reply(std::unexpected(Json("the tray needs a display"))));
    // Whether anything shows icons is asked anew each time, from either window group.
    m.tray->host = true;
    EXPECT_EQ(m.t.call("plugin:tray|host_available"), Reply(Json(true)));
    m.tray->host = false;
    EXPECT_EQ(m.t.call("plugin:tray|host_available", Json::object(), "hud"), Reply(Json(false)));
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

namespace corvane::shell::facilities {
namespace {

// Holds each call until the test lets it go, answering from a script.
class GatedUpdates final : public UpdateSource {
public:
    Result<std::optional<UpdateRelease>> check() override {
        wait();
        return release;
    }
    Result<void> download() override {
        wait();
        calls.push_back("download");
        return download_result;
    }
    Result<void> install() override {
        calls.push_back("install");
        return {};
    }
    void release_one() {
        std::lock_guard lock(mu_);
        ++permits_;
        cv_.notify_all();
    }
    std::optional<UpdateRelease> release;
    Result<void> download_result;
    std::vector<std::string> calls;

private:
    void wait() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return permits_ > 0; });
        --permits_;
    }
    std::mutex mu_;
    std::condition_variable cv_;
    int permits_ = 0;
};

const Json kUpdaterSettings = Json::parse(
    R"({"endpoints":["https://cdn.example/desktop/latest.json"],
        "pubkey":"dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IEU2NjM4NUYzNTc1RkE1RkYKUldUL3BWOVg4NFZqNXVMR25pajRtUjdzMkd4S0VjRTgwNzg1M0YrMVFPOGVYRGdha0VLSnlYUmwK"})");

TEST(Updater, ThePageChecksAndInstallsOffTheMainThreadOneOperationAtATime) {
    auto updates = std::make_shared<GatedUpdates>();
    updates->release = UpdateRelease{"0.2.1", "Fixes"};
    TestApp t({}, [&](Builder& b) {
        b.facility(std::make_unique<UpdaterFacility>(kUpdaterSettings, [updates](const UpdaterSettings&) { return updates; }));
    });
    auto start = [&](const char* op) {
        auto responder = std::make_shared<corvane::testing::CapturingResponder>([h = t.host] { h->post_main([] {}); });
        Invocation inv;
        inv.cmd = std::string("plugin:updater|") + op;
        inv.window = "main";
        inv.responder = responder;
        t.app->handle_invocation(std::move(inv));
        return responder;
    };
    auto check = start("check");
    EXPECT_FALSE(check->get().has_value());  // the main loop is not held up
    EXPECT_EQ(t.call("plugin:updater|download_and_install"),
              Reply(std::unexpected(Json("an update is already being checked or installed"))));
    updates->release_one();
    ASSERT_TRUE(t.host->pump_until([&] { return check->get().has_value(); }));
    const auto* config = t.app->context().config;
    EXPECT_EQ(*check->get(), Reply(Json{{"version", "0.2.1"},
                                        {"currentVersion", config != nullptr ? config->version : ""},
                                        {"body", "Fixes"}}));

    // A download that fails is the reply, and nothing is installed.
    updates->download_result = fail("the package signature does not match the configured public key");
    auto failed = start("download_and_install");
    updates->release_one();
    ASSERT_TRUE(t.host->pump_until([&] { return failed->get().has_value(); }));
    EXPECT_EQ(*failed->get(), Reply(std::unexpected(Json("the package signature does not match the configured public key"))));
    updates->download_result = {};
    auto installed = start("download_and_install");
    updates->release_one();
    ASSERT_TRUE(t.host->pump_until([&] { return installed->get().has_value(); }));
    EXPECT_EQ(*installed->get(), Reply(Json(nullptr)));
    EXPECT_EQ(updates->calls, (std::vector<std::string>{"download", "download", "install"}));

    updates->release.reset();
    auto none = start("check");
    updates->release_one();
    ASSERT_TRUE(t.host->pump_until([&] { return none->get().has_value(); }));
    EXPECT_EQ(*none->get(), Reply(Json(nullptr)));
    EXPECT_FALSE(t.call("plugin:updater|check", Json::object(), "hud"));  // overlays may not
}

}  // namespace
}  // namespace corvane::shell::facilities

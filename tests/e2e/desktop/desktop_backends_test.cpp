// The Linux desktop backends against real peers: keybinder grabbing keys on an X server of the
// test's own (pressed through XTEST by xdotool), notifications sent over a private session bus
// to a stand-in server, and the tray icon with its menu registered with a stand-in tray host
// and driven through the menu it exports.

#include <gtk/gtk.h>
#include <sys/stat.h>

#include <atomic>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "platform/global_shortcuts.hpp"
#include "platform/menu.hpp"
#include "platform/notifier.hpp"
#include "platform/tray.hpp"
#include "process.hpp"
#include "session_bus.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

// Last: Xlib's macros (None, Bool, ...) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace corvane::platform {
namespace {

// Runs the main loop until `done`, or gives up after a minute.
bool pump_until(const std::function<bool()>& done) {
    const auto deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    g_source_remove(tick);
    return done();
}

// Runs `f` on a thread of its own while the main loop keeps serving what it calls.
template <class F>
auto off_main(F f) {
    auto result = std::async(std::launch::async, std::move(f));
    EXPECT_TRUE(pump_until([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GTK keeps the display and GIO the session bus it first reached: one of each per process.
        static e2e::Xvfb xvfb;
        static e2e::SessionBus bus;
        ::setenv("DISPLAY", xvfb.display().c_str(), 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        display_name = xvfb.display();
        bus_address = bus.address();
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    }
    static inline std::string display_name;
    static inline std::string bus_address;
};

TEST_F(Desktop, AGrabbedShortcutFiresOnAKeyPressAndAKeyHeldByAnotherProgramIsAnError) {
    auto shortcuts = keybinder_shortcuts();
    std::atomic<int> presses{0};
    ASSERT_TRUE(shortcuts->grab("<Control><Alt>K", [&] { ++presses; }));
    (void)testing::run_capture({"xdotool", "key", "ctrl+alt+k"}, testing::environment_with({{"DISPLAY", display_name}}));
    ASSERT_TRUE(pump_until([&] { return presses.load() == 1; }));

    // Released keys no longer reach us.
    shortcuts->ungrab("<Control><Alt>K");
    std::atomic<int> other{0};
    ASSERT_TRUE(shortcuts->grab("<Control><Alt>L", [&] { ++other; }));
    (void)testing::run_capture({"xdotool", "key", "ctrl+alt+k", "ctrl+alt+l"}, testing::environment_with({{"DISPLAY", display_name}}));
    ASSERT_TRUE(pump_until([&] { return other.load() == 1; }));
    EXPECT_EQ(presses.load(), 1);

    // Another client of the same X server holds Control+Alt+J.
    Display* rival = XOpenDisplay(display_name.c_str());
    ASSERT_NE(rival, nullptr);
    XGrabKey(rival, XKeysymToKeycode(rival, XK_j), ControlMask | Mod1Mask, DefaultRootWindow(rival), False,
             GrabModeAsync, GrabModeAsync);
    XSync(rival, False);
    auto taken = shortcuts->grab("<Control><Alt>J", [] {});
    EXPECT_FALSE(taken);
    if (!taken) {
        EXPECT_NE(taken.error().full().find("taken by another program"), std::string::npos) << taken.error().full();
    }
    XCloseDisplay(rival);
}

// Shift is a modifier like the others: the page's "Shift+Control+G" fires on Ctrl+Shift+G and
// only there, and a binding without Shift does not take the shifted press.
TEST_F(Desktop, ShortcutsWithShiftFireOnTheShiftedPressAndOnlyThere) {
    struct Case {
        std::string page;        // as the page registers it
        std::string fires;       // xdotool's name of the press that must fire it
        std::string stays_quiet;  // a press of the same key that must not
    };
    const std::vector<Case> cases{
        {"Shift+Control+G", "ctrl+shift+g", "ctrl+g"},
        {"Control+H", "ctrl+h", "ctrl+shift+h"},
        {"Shift+Alt+Control+R", "ctrl+alt+shift+r", "ctrl+alt+r"},
        {"Shift+Control+7", "ctrl+shift+7", "ctrl+7"},
    };
    auto shortcuts = keybinder_shortcuts();
    const auto env = testing::environment_with({{"DISPLAY", display_name}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto accel = gtk_accelerator(c.page);
        ASSERT_TRUE(accel) << accel.error().full();
        std::atomic<int> presses{0};
        ASSERT_TRUE(shortcuts->grab(*accel, [&] { ++presses; }));
        // The quiet press first: a press that fired wrongly would show before the right one.
        (void)testing::run_capture({"xdotool", "key", c.stays_quiet, c.fires}, env);
        ASSERT_TRUE(pump_until([&] { return presses.load() >= 1; }));
        // Whatever the quiet press caused has arrived by the time a second right press has.
        (void)testing::run_capture({"xdotool", "key", c.fires}, env);
        ASSERT_TRUE(pump_until([&] { return presses.load() >= 2; }));
        EXPECT_EQ(presses.load(), 2);
        shortcuts->ungrab(*accel);
    }
}

TEST_F(Desktop, NotificationsReachTheServerOnTheBusAndASilentOrMissingServerFailsInsteadOfHanging) {
    auto notifier = dbus_notifier("Corvane");
    // No server yet: the bus answers at once that nobody owns the name.
    auto missing = notifier->send({"Meeting starts", "in 2 minutes", ""});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().full().find("no notification server answered"), std::string::npos);

    std::mutex mu;
    std::vector<std::string> seen;
    bool silent = false;
    std::vector<GDBusMethodInvocation*> held;
    {
        e2e::BusPeer server(bus_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                            e2e::kNotificationsXml, [&](const std::string& method, GVariant* args, GDBusMethodInvocation* inv) {
                                std::lock_guard lock(mu);
                                if (method == "GetCapabilities") {
                                    if (silent) {
                                        held.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(inv)));
                                        return;
                                    }
                                    g_dbus_method_invocation_return_value(inv, e2e::capabilities_reply({"body"}));
                                    return;
                                }
                                if (method == "CloseNotification") {
                                    guint32 id = 0;
                                    g_variant_get(args, "(u)", &id);
                                    seen.push_back("close " + std::to_string(id));
                                    g_dbus_method_invocation_return_value(inv, nullptr);
                                    return;
                                }
                                const gchar *app = nullptr, *icon = nullptr, *title = nullptr, *body = nullptr;
                                g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", &app, nullptr, &icon, &title, &body, nullptr,
                                              nullptr, nullptr);
                                seen.push_back(std::string(app) + "|" + title + "|" + body);
                                if (silent) {
                                    held.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(inv)));
                                    return;
                                }
                                g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 41u + seen.size()));
                            });
        auto id = notifier->send({"Meeting starts", "in 2 minutes", ""});
        ASSERT_TRUE(id) << id.error().full();
        EXPECT_EQ(*id, 42u);
        ASSERT_TRUE(notifier->close(*id));
        {
            std::lock_guard lock(mu);
            EXPECT_EQ(seen, (std::vector<std::string>{"Corvane|Meeting starts|in 2 minutes", "close 42"}));
            silent = true;
        }
        // A server that takes the call and never answers: the send gives up after its limit.
        auto unanswered = notifier->send({"Reminder", "", ""});
        ASSERT_FALSE(unanswered);
        EXPECT_NE(unanswered.error().full().find("no notification server answered"), std::string::npos);
        std::lock_guard lock(mu);
        for (auto* inv : held) {
            const bool capabilities = std::string(g_dbus_method_invocation_get_method_name(inv)) == "GetCapabilities";
            g_dbus_method_invocation_return_value(inv, capabilities ? e2e::capabilities_reply(std::vector<std::string>{})
                                                                    : g_variant_new("(u)", 0u));
            g_object_unref(inv);
        }
    }
}

// A meeting title goes into the body: a server that reads bodies as markup gets it escaped, so
// that it shows as written instead of as a link or a picture; any other server gets it as it is.
TEST_F(Desktop, NotificationTextIsEscapedForAServerThatReadsMarkupAndOnlyThere) {
    const std::string title = "R&D <Q3> review";
    const std::string body = R"(R&D <Q3> review <a href="file:///">notes</a> <img src="file:///etc/passwd">)";
    struct Case {
        const char* server;
        std::vector<std::string> capabilities;
        std::string title;
        std::string body;
    };
    const Case cases[] = {
        {"announces body-markup", {"actions", "body", "body-markup", "sound"}, "R&amp;D &lt;Q3&gt; review",
         R"(R&amp;D &lt;Q3&gt; review &lt;a href="file:///"&gt;notes&lt;/a&gt; &lt;img src="file:///etc/passwd"&gt;)"},
        {"reads plain text", {"actions", "body", "sound"}, title, body},
    };
    for (const auto& c : cases) {
        std::mutex mu;
        std::vector<std::pair<std::string, std::string>> shown;
        e2e::BusPeer server(bus_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                            e2e::kNotificationsXml, [&](const std::string& method, GVariant* args, GDBusMethodInvocation* inv) {
                                if (method == "GetCapabilities") {
                                    g_dbus_method_invocation_return_value(inv, e2e::capabilities_reply(c.capabilities));
                                    return;
                                }
                                if (method != "Notify") {
                                    g_dbus_method_invocation_return_value(inv, nullptr);
                                    return;
                                }
                                const gchar *summary = nullptr, *text = nullptr;
                                g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", nullptr, nullptr, nullptr, &summary, &text,
                                              nullptr, nullptr, nullptr);
                                std::lock_guard lock(mu);
                                shown.emplace_back(summary, text);
                                g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", 7u));
                            });
        auto notifier = dbus_notifier("Corvane");
        auto id = notifier->send({title, body, ""});
        ASSERT_TRUE(id) << c.server << ": " << id.error().full();
        std::lock_guard lock(mu);
        ASSERT_EQ(shown.size(), 1u) << c.server;
        EXPECT_EQ(shown[0].first, c.title) << c.server;
        EXPECT_EQ(shown[0].second, c.body) << c.server;
    }
}

constexpr const char* kWatcherXml = R"(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>)";

struct Layout {
    std::int32_t id = 0;
    std::string label;
    std::string type;
    bool enabled = true;
    std::int32_t toggle_state = -1;
    std::vector<Layout> children;
};

Layout read_layout(GVariant* node) {
    Layout out;
    GVariant* props = nullptr;
    GVariant* children = nullptr;
    g_variant_get(node, "(i@a{sv}@av)", &out.id, &props, &children);
    const gchar* text = nullptr;
    if (g_variant_lookup(props, "label", "&s", &text)) out.label = text;
    if (g_variant_lookup(props, "type", "&s", &text)) out.type = text;
    gboolean enabled = TRUE;
    if (g_variant_lookup(props, "enabled", "b", &enabled)) out.enabled = enabled != FALSE;
    g_variant_lookup(props, "toggle-state", "i", &out.toggle_state);
    GVariantIter it;
    g_variant_iter_init(&it, children);
    while (GVariant* child = g_variant_iter_next_value(&it)) {
        GVariant* inner = g_variant_get_variant(child);
        out.children.push_back(read_layout(inner));
        g_variant_unref(inner);
        g_variant_unref(child);
    }
    g_variant_unref(props);
    g_variant_unref(children);
    return out;
}

TEST_F(Desktop, TheTrayIconRegistersWithTheTrayHostAndItsMenuIsChosenThroughTheBus) {
    std::mutex mu;
    std::string item_owner, item_path;
    e2e::BusPeer watcher(
        bus_address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", kWatcherXml,
        [&](const std::string& method, GVariant* args, GDBusMethodInvocation* inv) {
            if (method == "RegisterStatusNotifierItem") {
                const gchar* where = nullptr;
                g_variant_get(args, "(&s)", &where);
                std::lock_guard lock(mu);
                item_owner = g_dbus_method_invocation_get_sender(inv);
                item_path = where[0] == '/' ? where : "/StatusNotifierItem";
            }
            g_dbus_method_invocation_return_value(inv, nullptr);
        },
        [](const std::string& property) -> GVariant* {
            if (property == "IsStatusNotifierHostRegistered") return g_variant_new_boolean(TRUE);
            if (property == "ProtocolVersion") return g_variant_new_int32(0);
            if (property == "RegisteredStatusNotifierItems") return g_variant_new_strv(nullptr, 0);
            return nullptr;
        });

    corvane::testing::TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    auto tray = appindicator_tray("com.corvane.test");
    const Image icon{2, 2, std::vector<std::uint8_t>(16, 0xff)};
    auto made = tray->create("corvane-system-tray", icon);
    ASSERT_TRUE(made) << made.error().full();
    auto& shown = **made;
    shown.set_title("Corvane");
    std::vector<std::string> chosen;
    auto entry = [](MenuEntry::Kind kind, std::string id, std::string text) {
        MenuEntry e;
        e.kind = kind;
        e.id = std::move(id);
        e.text = std::move(text);
        return e;
    };
    MenuEntry open = entry(MenuEntry::Kind::Item, "open-corvane", "Open Corvane");
    MenuEntry mute = entry(MenuEntry::Kind::Check, "mute", "Mute");
    mute.checked = true;
    MenuEntry line = entry(MenuEntry::Kind::Separator, "", "");
    MenuEntry quit = entry(MenuEntry::Kind::Item, "quit-corvane", "Quit Corvane");
    quit.enabled = false;
    shown.set_menu({open, mute, line, quit}, [&](const std::string& id) { chosen.push_back(id); });
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard lock(mu);
        return !item_owner.empty();
    }));

    auto* bus = watcher.connection();
    auto get = [&](const char* property) {
        return off_main([&] {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, item_owner.c_str(), item_path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                g_variant_new("(ss)", "org.kde.StatusNotifierItem", property), G_VARIANT_TYPE("(v)"),
                G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
            GVariant* value = nullptr;
            if (reply != nullptr) {
                g_variant_get(reply, "(v)", &value);
                g_variant_unref(reply);
            }
            return value;
        });
    };
    auto text_of = [&](const char* property) {
        GVariant* v = get(property);
        std::string out = v != nullptr && g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) ? g_variant_get_string(v, nullptr)
                          : v != nullptr && g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH) ? g_variant_get_string(v, nullptr)
                                                                                                 : "<none>";
        if (v != nullptr) g_variant_unref(v);
        return out;
    };
    EXPECT_EQ(text_of("Title"), "Corvane");
    EXPECT_EQ(text_of("Status"), "Active");
    // The icon is a PNG in a folder only this user may enter.
    const std::string icon_name = text_of("IconName");
    const std::string theme_path = text_of("IconThemePath");
    const std::filesystem::path png = icon_name.starts_with("/") ? std::filesystem::path(icon_name)
                                                                 : std::filesystem::path(theme_path) / (icon_name + ".png");
    EXPECT_TRUE(files::read_bytes(png).value_or("").starts_with("\x89PNG")) << png;
    struct stat st {};
    ASSERT_EQ(::stat(png.parent_path().c_str(), &st), 0) << png;
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string menu_path = text_of("Menu");
    auto layout = [&] {
        return off_main([&] {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, item_owner.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), G_VARIANT_TYPE("(u(ia{sv}av))"),
                G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
            Layout root;
            if (reply != nullptr) {
                GVariant* node = g_variant_get_child_value(reply, 1);
                root = read_layout(node);
                g_variant_unref(node);
                g_variant_unref(reply);
            }
            return root;
        });
    };
    const Layout root = layout();
    ASSERT_EQ(root.children.size(), 4u);
    EXPECT_EQ(root.children[0].label, "Open Corvane");
    EXPECT_EQ(root.children[1].label, "Mute");
    EXPECT_EQ(root.children[1].toggle_state, 1);
    EXPECT_EQ(root.children[2].type, "separator");
    EXPECT_EQ(root.children[3].label, "Quit Corvane");
    EXPECT_FALSE(root.children[3].enabled);

    // The tray host reports a click on "Open Corvane".
    const auto open_id = root.children[0].id;
    off_main([&] {
        GVariant* reply = g_dbus_connection_call_sync(
            bus, item_owner.c_str(), menu_path.c_str(), "com.canonical.dbusmenu", "Event",
            g_variant_new("(isvu)", open_id, "clicked", g_variant_new_int32(0), 0u), nullptr, G_DBUS_CALL_FLAGS_NONE,
            30000, nullptr, nullptr);
        if (reply != nullptr) g_variant_unref(reply);
        return 0;
    });
    ASSERT_TRUE(pump_until([&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, (std::vector<std::string>{"open-corvane"}));

    // A menu drawn again replaces the exported one.
    open.text = "Show Corvane";
    shown.set_menu({open}, [&](const std::string& id) { chosen.push_back(id); });
    Layout again;
    ASSERT_TRUE(pump_until([&] {
        again = layout();
        return again.children.size() == 1;
    }));
    EXPECT_EQ(again.children[0].label, "Show Corvane");
}

// The shown menus of this process.
std::vector<GtkMenu*> shown_menus() {
    std::vector<GtkMenu*> out;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l != nullptr; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) out.push_back(GTK_MENU(child));
    }
    g_list_free(tops);
    return out;
}

TEST_F(Desktop, AContextMenuShowsItsEntriesAndReportsTheChoiceThenGoes) {
    auto popups = gtk_menu_popups();
    EXPECT_FALSE(popups->popup({}, [](const std::string&) {}, std::nullopt));
    MenuEntry open;
    open.id = "open";
    open.text = "Open";
    open.accelerator = "<Control>O";
    MenuEntry mute = open;
    mute.kind = MenuEntry::Kind::Check;
    mute.id = "mute";
    mute.text = "Mute";
    mute.accelerator.clear();
    mute.checked = true;
    MenuEntry more;
    more.kind = MenuEntry::Kind::Submenu;
    more.text = "More";
    more.children = {open};
    more.children[0].id = "deep";
    std::vector<std::string> chosen;
    ASSERT_TRUE(popups->popup({open, mute, more}, [&](const std::string& id) { chosen.push_back(id); },
                              std::pair{40, 30}));
    ASSERT_TRUE(pump_until([] { return shown_menus().size() == 1; }));
    GtkMenu* menu = shown_menus()[0];
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    ASSERT_EQ(g_list_length(items), 3u);
    auto* first = GTK_MENU_ITEM(g_list_nth_data(items, 0));
    auto* second = GTK_MENU_ITEM(g_list_nth_data(items, 1));
    auto* third = GTK_MENU_ITEM(g_list_nth_data(items, 2));
    g_list_free(items);
    EXPECT_STREQ(gtk_menu_item_get_label(first), "Open");
    guint key = 0;
    GdkModifierType mods{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(first))), &key, &mods);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_o));  // GTK keeps the lower-case key
    EXPECT_EQ(mods, GDK_CONTROL_MASK);
    ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(second));
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(second)));
    EXPECT_NE(gtk_menu_item_get_submenu(third), nullptr);
    EXPECT_TRUE(chosen.empty());  // putting the mark in place is no choice

    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(first), TRUE);
    EXPECT_EQ(chosen, (std::vector<std::string>{"open"}));
    ASSERT_TRUE(pump_until([] { return shown_menus().empty(); }));
}

}  // namespace
}  // namespace corvane::platform

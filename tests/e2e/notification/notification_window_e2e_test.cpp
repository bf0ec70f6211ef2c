// A meeting reminder as a user meets it: the stand-in daemon sends it to every window, the
// notification window shows its card in the top-right corner of the screen, and the desktop's
// notification server gets one notification for it although the notice reaches the window twice
// (on its own socket and relayed by the main window).

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "daemon_controls.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "session_bus.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::accepted_connections;
using testing::program_environment;
using testing::run_capture;

// What the notification server was asked to show, as "title|body|sound".
class NotificationServer {
public:
    explicit NotificationServer(const std::string& bus)
        : peer_(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsXml,
                [this](const std::string& method, GVariant* args, GDBusMethodInvocation* inv) {
                    if (method == "GetCapabilities") {
                        return g_dbus_method_invocation_return_value(inv, capabilities_reply({"body", "sound"}));
                    }
                    if (method != "Notify") return g_dbus_method_invocation_return_value(inv, nullptr);
                    const gchar *title = nullptr, *body = nullptr;
                    GVariant* hints = nullptr;
                    g_variant_get(args, "(&su&s&s&s@as@a{sv}i)", nullptr, nullptr, nullptr, &title, &body, nullptr, &hints,
                                  nullptr);
                    const gchar* sound = nullptr;
                    if (!g_variant_lookup(hints, "sound-name", "&s", &sound)) sound = "";
                    std::string line = std::string(title) + "|" + body + "|" + sound;
                    g_variant_unref(hints);
                    std::size_t n = 0;
                    {
                        std::lock_guard lock(mu_);
                        shown_.push_back(std::move(line));
                        n = shown_.size();
                    }
                    g_dbus_method_invocation_return_value(inv, g_variant_new("(u)", static_cast<guint32>(n)));
                }) {}

    std::vector<std::string> shown() {
        std::lock_guard lock(mu_);
        return shown_;
    }

private:
    std::mutex mu_;
    std::vector<std::string> shown_;
    BusPeer peer_;
};

// The first connection whose first message after auth is `type`, from the record.
int connection_sending(const std::vector<Json>& record, const std::string& type) {
    std::map<int, int> count;
    for (const auto& l : record) {
        if (l.value("event", "") != "message") continue;
        const int c = l["connection"].get<int>();
        if (++count[c] == 2 && l["message"].value("type", "") == type) return c;
    }
    return -1;
}

struct Geometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// The shown windows of the display by their X geometry.
std::vector<Geometry> visible_windows(const std::vector<std::string>& env) {
    std::vector<Geometry> out;
    std::istringstream ids(run_capture({"xdotool", "search", "--onlyvisible", "--name", ".*"}, env));
    for (std::string id; std::getline(ids, id);) {
        std::istringstream shell(run_capture({"xdotool", "getwindowgeometry", "--shell", id}, env));
        Geometry g;
        for (std::string line; std::getline(shell, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const auto key = line.substr(0, eq);
            const int value = std::stoi(line.substr(eq + 1));
            if (key == "X") g.x = value;
            if (key == "Y") g.y = value;
            if (key == "WIDTH") g.width = value;
            if (key == "HEIGHT") g.height = value;
        }
        out.push_back(g);
    }
    return out;
}

TEST(NotificationWindowE2E, ADaemonReminderPutsItsCardTopRightAndRaisesOneDesktopNotification) {
    Xvfb xvfb;  // one 1280 x 800 screen
    SessionBus bus;
    NotificationServer server(bus.address());
    testing::TempDir tmp;
    const fs::path dir = tmp.path();
    fs::create_directories(dir / "stand-in");
    testing::StandIn daemon(dir / "stand-in", dir / "data-dir", "8769", {{"CORVANE_DEV_DAEMON_CONTROL", "0"}});
    ASSERT_EQ(daemon.port(), 8769) << daemon.output();
    const int controls = daemon_control_port(daemon);
    ASSERT_NE(controls, 0) << daemon.output();

    auto env = program_environment(dir.string(), xvfb.display());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.address());
    DrivenProgram program(env, (dir / "webdriver.log").string(), {"--automation"});
    ASSERT_TRUE(program.ok());

    // Main (which relays) and the notification window are both connected before the notice.
    const auto record = daemon.record_until([](const std::vector<Json>& r) { return accepted_connections(r).size() == 3; });
    ASSERT_EQ(accepted_connections(record).size(), 3u) << daemon.output();

    const Json sent = daemon_control(controls, "reminder", Json{{"minutesUntil", 5}});
    ASSERT_EQ(sent.value("type", ""), "calendar:reminder") << sent.dump();
    const std::string title = sent["event"].value("title", "");
    const std::string line = "Meeting reminder|" + title + " starts in 5 min|message-new-instant";

    auto& driver = program.driver();
    driver.switch_to(program.by_label().at("notification"));
    EXPECT_EQ(driver.poll("const c = document.querySelector('[data-card]'); return c ? c.dataset.card : null;",
                          [](const Json& v) { return v == "reminder"; }, std::chrono::seconds(60)),
              "reminder");
    EXPECT_EQ(driver.execute("return document.querySelector('.notification-card h2').textContent;"), title);

    // The card window: 420 wide, as tall as the card (at most 320), 12 px from the top and the
    // right edge of the 1280-wide screen.
    Geometry card;
    const bool placed = eventually(
        [&] {
            for (const auto& g : visible_windows(env)) {
                if (g.width == 420) card = g;
            }
            return card.x == 1280 - 420 - 12 && card.y == 12;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(placed) << "the card window is at " << card.x << "," << card.y;
    EXPECT_GT(card.height, 80);
    EXPECT_LE(card.height, 320);

    ASSERT_TRUE(eventually([&] { return !server.shown().empty(); }, std::chrono::seconds(60))) << "no desktop notification";
    EXPECT_EQ(server.shown().front(), line);

    // A later notice on each path alone: once both have shown, each path has delivered the
    // reminder too, and its second delivery raised nothing.
    const auto now = daemon.record_until([](const std::vector<Json>&) { return true; });
    const int main_connection = connection_sending(now, "auth:me");
    ASSERT_NE(main_connection, -1);
    const auto marker = [&](int connection, const std::string& id) {
        const Json message{{"type", "calendar:meeting-detected"}, {"source", "app"}, {"event", Json{{"id", id}, {"title", id}}}};
        return daemon_control(controls, "push", Json{{"connection", connection}, {"message", message}});
    };
    // The hud's socket gets one too and ignores it: calendar notices are not the hud's.
    for (int c : accepted_connections(now)) {
        if (c != main_connection) {
            EXPECT_TRUE(marker(c, "marker-" + std::to_string(c)).contains("sent"));
        }
    }
    EXPECT_TRUE(marker(main_connection, "marker-main").contains("sent"));
    const auto markers_shown = [&] {
        int n = 0;
        for (const auto& s : server.shown()) n += s.starts_with("Meeting detected|marker-") ? 1 : 0;
        return n;
    };
    // One marker on the window's own socket, one relayed by main.
    ASSERT_TRUE(eventually([&] { return markers_shown() == 2; }, std::chrono::seconds(60)))
        << ::testing::PrintToString(server.shown());
    const auto shown = server.shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), line), 1) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
}

}  // namespace
}  // namespace corvane::e2e

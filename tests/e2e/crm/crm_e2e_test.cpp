// The CRM screens as a user of the real program meets them. The deal board shows the deals the
// daemon sent instead of the cloud's, follows the daemon when it sends others, and a stage change
// made on it reaches the cloud and asks the daemon for its deals again. The task defaults chosen in
// the settings view's Tasks tab are the create drawer's after the program starts again.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "daemon_controls.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kUser = "ada@example.com";

// Deals as a synced daemon keeps them; the ids are deals the cloud stand-in has seeded. The
// entry that is no deal at all is left out without breaking the board.
const Json kDaemonDeals = Json::parse(R"([
  {"id": "deal-1", "name": "Synced renewal", "stage": "Discovery", "accountName": "Analytical Engines", "value": 48000, "createdAtMs": 1},
  {"id": "deal-2", "name": "Synced pilot", "stage": "Proposal", "accountName": "Difference Works", "value": 12000, "createdAtMs": 2},
  7
])");

// Every column's stage with the names of its cards, in the board's order.
constexpr const char* kBoard =
    "const cols = [...document.querySelectorAll('.deal-column')];"
    " if (!cols.length) return null;"
    " return cols.map(c => [c.dataset.stage, [...c.querySelectorAll('.deal-card-main')].map(d => d.getAttribute('aria-label'))]);";

class CrmE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const auto p = origin_port(origin);
        if (!p) GTEST_SKIP() << "no stand-in port in " << origin;
        port = *p;
        env = testing::program_environment(dir.string(), xvfb.display());
    }

    void start_program() {
        program.reset();
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
        program->driver().switch_to(program->by_label().at("main"));
        const auto workspace = program->driver().poll(
            "const w = document.querySelector('[data-workspace]'); return w ? w.textContent : null;",
            [](const Json& v) { return v.is_string(); }, 120s);
        ASSERT_TRUE(workspace.is_string()) << "the workspace never showed";
    }

    void open_panel(const std::string& panel) {
        ASSERT_EQ(program->driver().poll(click_script(".sidebar [data-panel=\"" + panel + "\"]"), [](const Json& v) { return v == true; }),
                  true)
            << "no " << panel << " entry in the sidebar";
    }

    // The cloud stand-in's record of this user's requests, as the page's fetch reads it.
    Json cloud_requests() {
        const auto r = program->await_in("main", "fetch('" + origin + "/__dev/requests?user=" + kUser + "').then(r => r.json())");
        return r.contains("ok") ? r["ok"] : Json::array();
    }

    const std::string origin = CORVANE_API_ORIGIN;
    std::string port;
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<DrivenProgram> program;
};

TEST_F(CrmE2E, TheBoardShowsTheDaemonsDealsFollowsItsNewOnesAndAStageChangeAsksItAgain) {
    SignedInStandIns stand_ins(dir, env, port, kUser, {},
                               {{"CORVANE_DEV_DAEMON_DEALS", kDaemonDeals.dump()}, {"CORVANE_DEV_DAEMON_CONTROL", "0"}});
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;
    const int controls = daemon_control_port(stand_ins.daemon());
    ASSERT_NE(controls, 0) << stand_ins.context();
    start_program();
    if (HasFatalFailure()) return;
    open_panel("deals");
    auto& driver = program->driver();

    // The daemon's two deals in the pipeline's columns, none of the cloud's.
    const Json first = Json::parse(
        R"([["Discovery", ["Synced renewal"]], ["Proposal", ["Synced pilot"]], ["Negotiation", []], ["Closed Won", []], ["Closed Lost", []]])");
    EXPECT_EQ(driver.poll(kBoard, [&](const Json& v) { return v == first; }), first) << stand_ins.context();

    // A deal moved through its card's menu: the cloud gets the stage id, the daemon a fetch.
    const auto fetches = [&] {
        int n = 0;
        for (const auto& l : stand_ins.daemon().record_until([](const std::vector<Json>&) { return true; })) {
            if (l.value("event", "") == "message" && l["message"].is_object() && l["message"].value("type", "") == "deal:fetch") n++;
        }
        return n;
    };
    const int fetched_before = fetches();
    ASSERT_EQ(driver.poll("const b = document.querySelector('[aria-label=\"Move to stage: Synced pilot\"]');"
                          " if (!b) return false;"
                          " b.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
                          " return true;",
                          [](const Json& v) { return v == true; }),
              true);
    ASSERT_EQ(driver.poll("const i = [...document.querySelectorAll('[role=menuitem]')].find(i => i.textContent.trim() === 'Negotiation');"
                          " if (!i) return false; i.click(); return true;",
                          [](const Json& v) { return v == true; }),
              true);
    const auto stage_put = [&] {
        for (const auto& r : cloud_requests()) {
            if (r.value("method", "") == "PUT" && r.value("path", "").ends_with("/deals/deal-2")) return r["body"];
        }
        return Json();
    };
    Json put;
    EXPECT_TRUE(testing::eventually([&] { return !(put = stage_put()).is_null(); }, 60s)) << stand_ins.context();
    EXPECT_EQ(put, Json::parse(R"({"attributesValues": {"stageId": "3"}})"));
    EXPECT_TRUE(testing::eventually([&] { return fetches() > fetched_before; }, 60s)) << "no deal:fetch after the move";

    // The daemon, synced again, sends its deals: the board takes them as they are.
    Json synced = kDaemonDeals;
    synced[1]["stage"] = "Negotiation";
    synced.push_back({{"id", "deal-3"}, {"name", "Synced upsell"}, {"stage", "Legal Review"}, {"value", 900}, {"createdAtMs", 3}});
    const auto pushed = daemon_control(controls, "deals", Json{{"deals", synced}});
    ASSERT_TRUE(pushed.contains("deals")) << pushed.dump();
    // The stage outside the pipeline gets a column after the pipeline's.
    const Json second = Json::parse(R"([["Discovery", ["Synced renewal"]], ["Proposal", []], ["Negotiation", ["Synced pilot"]],
                                        ["Closed Won", []], ["Closed Lost", []], ["Legal Review", ["Synced upsell"]]])");
    EXPECT_EQ(driver.poll(kBoard, [&](const Json& v) { return v == second; }), second);
    stand_ins.stop_cloud();
}

TEST_F(CrmE2E, TaskDefaultsChosenInTheSettingsAreTheCreateDrawersAfterARestart) {
    SignedInStandIns stand_ins(dir, env, port, kUser);
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;

    // The drawer's Priority and Due Date as shown, once the drawer is open.
    const auto drawer_defaults = [&] {
        open_panel("tasks");
        auto& driver = program->driver();
        // Pressed again until the drawer is there: before the user's rights have loaded, "Add task"
        // only says that it is not allowed.
        EXPECT_EQ(driver.poll("if (document.querySelector('[role=dialog]')) return true;"
                              " const b = document.querySelector('[data-screen=\"nav.tasks\"] .kit-page-header button');"
                              " if (b) b.click(); return false;",
                              [](const Json& v) { return v == true; }),
                  true);
        return driver.poll(
            "const shown = (name) => { const l = [...document.querySelectorAll('[role=dialog] label')].find(l => l.textContent.startsWith(name));"
            "   const c = l && document.getElementById(l.htmlFor); return c ? c.textContent.trim() : null; };"
            " const v = [shown('Priority'), shown('Due Date')]; return v[0] && v[1] ? v : null;",
            [](const Json& v) { return v.is_array(); });
    };

    start_program();
    if (HasFatalFailure()) return;
    EXPECT_EQ(drawer_defaults(), Json({"Medium", "5 Days"}));

    // Chosen in the settings view's Tasks tab, as a user does.
    auto& driver = program->driver();
    (void)driver.press_keys({}, "\uE00C");  // Escape closes the drawer
    ASSERT_EQ(driver.poll("return !document.querySelector('[role=dialog]');", [](const Json& v) { return v == true; }), true);
    open_panel("settings");
    ASSERT_EQ(driver.poll(click_script("[data-tab=\"project:tasks\"]"), [](const Json& v) { return v == true; }), true);
    const auto choose = [&](const std::string& field, const std::string& option) {
        // The choice opens on a press of its control and takes the option clicked.
        const auto opened = driver.poll(
            "if (document.querySelector('[role=option]')) return true;"
            " const l = [...document.querySelectorAll('[data-tab=\"tasks\"] label')].find(l => l.textContent.startsWith(" + Json(field).dump() + "));"
            " const c = l && document.getElementById(l.htmlFor); if (!c || c.disabled) return false;"
            " c.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
            " return false;",
            [](const Json& v) { return v == true; });
        EXPECT_EQ(opened, true) << field;
        EXPECT_EQ(driver.poll("const o = [...document.querySelectorAll('[role=option]')].find(o => o.textContent.trim() === " + Json(option).dump() + ");"
                              " if (!o) return false; o.click(); return !document.querySelector('[role=option]');",
                              [](const Json& v) { return v == true; }),
                  true)
            << field << " " << option;
    };
    choose("Default priority", "High");
    choose("Default due date", "3 Business Days");
    const fs::path prefs = dir / "config/com.corvane.desktop/app-preferences.json";
    EXPECT_TRUE(testing::eventually([&] { return file_text(prefs).find("3_bday") != std::string::npos; }, 60s)) << file_text(prefs);

    start_program();
    if (HasFatalFailure()) return;
    EXPECT_EQ(drawer_defaults(), Json({"High", "3 Business Days"})) << file_text(dir / "config/com.corvane.desktop/app-preferences.json");
    stand_ins.stop_cloud();
}

}  // namespace
}  // namespace corvane::e2e

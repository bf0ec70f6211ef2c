// The settings in the real program's WebKitGTK page, signed in at both stand-ins: the page offers
// no public-key credentials, so adding a passkey says so and sends nothing; a logo picked in the
// GTK chooser goes to the project as one image part; the time zones are this web view's under their
// canonical names; an organization switch reaches the hud window, which reads the profile again;
// the account `scripts/run` gives a new user has colleagues, organizations and projects to switch.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "file_chooser.hpp"
#include "process.hpp"
#include "signed_in_stand_ins.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"
#include "x11_client.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::program_environment;

constexpr const char* kUser = "settings-e2e@example.com";
const auto is_true = [](const Json& v) { return v == true; };

// A React-controlled field takes a value through the native setter and an input event.
std::string type_script(const std::string& selector, const std::string& text) {
    return "const e = document.querySelector(" + Json(selector).dump() +
           "); if (!e) return false;"
           " Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(e, " +
           Json(text).dump() + "); e.dispatchEvent(new Event('input', {bubbles: true})); return true;";
}

std::string click_text_script(const std::string& selector, const std::string& text) {
    return "const e = [...document.querySelectorAll(" + Json(selector).dump() + ")].find((x) => x.textContent.trim() === " +
           Json(text).dump() + "); if (e) e.click(); return !!e;";
}

// The real program signed in at both stand-ins, on one settings tab.
class SignedInProgram : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& cloud_args) {
        ASSERT_TRUE(port) << "the build's cloud origin names no port: " << origin;
        env = program_environment(dir.string(), xvfb.display());
        stand_ins = std::make_unique<SignedInStandIns>(dir, env, *port, kUser, cloud_args);
        if (auto missing = stand_ins->not_ready()) FAIL() << *missing;
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
    }

    // The stand-in's account for the user made anew from `seed`, and the page again, reading it.
    void reseed(const Json& seed) {
        ASSERT_EQ(program->await_in("main", "fetch('" + origin + "/__dev/users', {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: " +
                                                Json(seed.dump()).dump() + "}).then((r) => r.status)"),
                  Json({{"ok", 200}}))
            << context();
        // The old account must be gone from the page before anything is pressed.
        reload();
    }

    // Loads the page again, after the script `before`, and waits for the home screen, where a
    // start takes it: a reload on another path shows that path's screen for a moment first.
    void reload(const std::string& before = "") {
        program->in("main", before + " window.__beforeReload = true; location.reload(); return true;");
        ASSERT_EQ(driver().poll("return !window.__beforeReload && location.pathname === '/' && !!document.querySelector('.app-shell [data-screen=\"nav.home\"]')"
                                " && !document.querySelector('.settings-view');",
                                is_true, 120s),
                  true)
            << context();
    }

    // Opens the menu of the button `button` names (it opens on a pointer press, which a script's
    // click() does not make) and picks `item`.
    void pick_in_menu(const std::string& button, const std::string& item) {
        ASSERT_EQ(driver().poll("const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === " + Json(button).dump() +
                                    "); if (!b) return false;"
                                    " if (!document.querySelector('[role=menuitem]'))"
                                    "   b.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
                                    " const i = [...document.querySelectorAll('[role=menuitem]')].find((x) => x.textContent.trim() === " +
                                    Json(item).dump() + "); if (i) i.click(); return !!i;",
                                is_true, 60s),
                  true)
            << button << " → " << item << "\n" << context();
    }

    // Done once the settings screen shows that tab on its own path: a screen being left can still
    // be drawn, its tabs with it, while the path is already the next one.
    void open_tab(const std::string& id) {
        ASSERT_EQ(driver().poll("const view = location.pathname === '/settings' ? document.querySelector('.settings-view') : null;"
                                " const tab = view && document.querySelector('[data-tab=" + Json(id).dump() + "]');"
                                " if (tab) { tab.click(); return view.dataset.view === " + Json(id).dump() + "; }"
                                " document.querySelector('.sidebar [data-panel=\"settings\"]')?.click(); return false;",
                                is_true, 120s),
                  true)
            << "the settings did not open\n" << context();
    }

    // On the tab `tab`, picks `item` from the menu of `button` and waits until the tab names it.
    void switch_scope(const std::string& tab, const std::string& button, const std::string& item) {
        open_tab(tab);
        pick_in_menu(button, item);
        if (HasFatalFailure()) return;
        EXPECT_EQ(driver().poll("return document.querySelector('.workspace-value')?.textContent ?? null;", [&](const Json& v) { return v == item; }, 60s), item)
            << context();
    }

    // The stand-in cloud's record of this user's requests whose path holds `part`.
    Json requests_to(const std::string& part) {
        return program->await_in("main", "fetch('" + origin + "/__dev/requests?user=" + kUser +
                                             "').then((r) => r.json()).then((l) => l.filter((x) => x.path.includes(" + Json(part).dump() + ")))");
    }

    WebDriver& driver() { return program->driver(); }
    std::string context() { return stand_ins->context(); }

    const std::string origin = CORVANE_API_ORIGIN;
    const std::optional<std::string> port = origin_port(origin);
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::vector<std::string> env;
    std::unique_ptr<SignedInStandIns> stand_ins;
    std::unique_ptr<DrivenProgram> program;
};

// Its account two organizations, "acme" (shown) and "beta".
class SettingsE2E : public SignedInProgram {
protected:
    void SetUp() override {
        start({});
        if (HasFatalFailure()) return;
        reseed(Json{{"user", kUser},
                    {"organizations", Json::array({Json{{"name", "acme"}, {"title", "Acme"}, {"projects", Json::array({"main"})}},
                                                   Json{{"name", "beta"}, {"title", "Beta"}, {"projects", Json::array({"first"})}}})},
                    {"me", {{"config", {{"lastOrg", {{"name", "acme"}, {"title", "Acme"}}}}}}}});
    }
};

TEST_F(SettingsE2E, AddingAPasskeySaysTheAppCannotAndSendsNothing) {
    open_tab("profile:security");

    // Passkeys: no public-key credentials in this web view.
    EXPECT_EQ(program->in("main", "return typeof PublicKeyCredential === 'undefined' || !navigator.credentials?.create;"), true);
    ASSERT_EQ(driver().poll(click_text_script("button", "Add passkey"), is_true), true) << context();
    ASSERT_EQ(driver().poll(type_script("[role=dialog] input", "Work laptop"), is_true), true);
    ASSERT_EQ(driver().poll(click_text_script("[role=dialog] button", "Continue"), is_true), true);
    EXPECT_EQ(driver().poll("return document.querySelector('[role=dialog]')?.textContent.includes(\"Passkeys aren't supported in this app yet.\");", is_true),
              true);
    EXPECT_EQ(requests_to("/passkeys/register"), Json({{"ok", Json::array()}}));
    driver().execute("(document.activeElement ?? document).dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); return true;");
    ASSERT_EQ(driver().poll("return !document.querySelector('[role=dialog]');", is_true), true) << "the passkey dialog stayed open";
}

// The project's own path, where its logo goes (the lists below it are other requests).
constexpr const char* kProject = "/v1/acme/projects/main";
const auto is_upload = [](const Json& r) { return r["method"] == "POST" && r["path"] == kProject; };

TEST_F(SettingsE2E, ALogoPickedInTheFileChooserGoesToTheProjectAsOneImagePart) {
    // From a folder of no standing with the program: only the pick makes it readable.
    fs::create_directories(dir / "brand");
    const fs::path logo = dir / "brand" / "Brand mark.png";
    {
        std::ofstream out(logo, std::ios::binary);
        out << "\x89PNG\r\n\x1a\n" << "corvane-logo-bytes";
    }
    open_tab("project:general");
    // Pressed once the project's rights have come and the button is live.
    ASSERT_EQ(driver().poll("const b = [...document.querySelectorAll('button')].find((x) => x.textContent.trim() === 'Change logo' && !x.disabled);"
                            " if (b) b.click(); return !!b;",
                            is_true, 60s),
              true)
        << context();

    X11Client x11(xvfb.display());
    ASSERT_TRUE(pick_in_file_chooser(x11, "Choose a logo", logo, env));

    Json posts;
    ASSERT_TRUE(testing::eventually(
        [&] {
            posts = requests_to(kProject);
            return posts.contains("ok") && std::ranges::any_of(posts["ok"], [](const Json& r) { return is_upload(r) && !r["status"].is_null(); });
        },
        60s))
        << posts.dump() << "\n" << context();
    std::vector<Json> uploads;
    for (const auto& r : posts["ok"]) {
        if (is_upload(r)) uploads.push_back(r);
    }
    ASSERT_EQ(uploads.size(), 1U) << posts.dump();
    EXPECT_EQ(uploads[0]["status"], 200) << uploads[0].dump();
    const auto body = uploads[0]["body"].is_string() ? uploads[0]["body"].get<std::string>() : uploads[0]["body"].dump();
    EXPECT_NE(body.find("name=\"image\"; filename=\"Brand mark.png\""), std::string::npos) << body;
    EXPECT_NE(body.find("Content-Type: image/png"), std::string::npos) << body;
    EXPECT_NE(body.find("corvane-logo-bytes"), std::string::npos) << "the part is not the picked file's bytes: " << body;
    // Nothing told of a failure.
    EXPECT_EQ(driver().execute("return [...document.querySelectorAll('[data-sonner-toast][data-type=\"error\"]')].map(t => t.textContent);"),
              Json::array());
}

TEST_F(SettingsE2E, TheTimeZoneListIsThisWebViewsZonesUnderTheirCanonicalNamesSorted) {
    open_tab("project:general");
    // What this WebKit lists, legacy aliases among them or not.
    const auto listed = program->in("main", "return Intl.supportedValuesOf ? Intl.supportedValuesOf('timeZone') : [];");
    ASSERT_TRUE(listed.is_array()) << listed.dump();
    // The list opens on a pointer press, which a script's click() does not make.
    const auto shown = driver().poll(
        "const c = [...document.querySelectorAll('[role=combobox]')].find((x) => x.closest('.kit-field')?.textContent.includes('Timezone'));"
        " if (!c) return null;"
        " const options = [...document.querySelectorAll('[role=option]')].map((o) => o.textContent.trim());"
        " if (options.length > 0) return options;"
        " c.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
        " return null;",
        [](const Json& v) { return v.is_array(); }, 60s);
    ASSERT_TRUE(shown.is_array()) << "the time zone list did not open\n" << context();
    std::vector<std::string> zones = shown.get<std::vector<std::string>>();
    ASSERT_GT(zones.size(), 100U) << shown.dump();
    EXPECT_TRUE(std::ranges::is_sorted(zones)) << shown.dump();
    EXPECT_EQ(std::ranges::adjacent_find(zones), zones.end()) << "a zone is listed twice";
    for (const char* legacy : {"America/Buenos_Aires", "America/Godthab", "Asia/Calcutta", "Asia/Katmandu", "Europe/Kiev"}) {
        EXPECT_EQ(std::ranges::count(zones, std::string(legacy)), 0) << legacy << " is listed under its legacy name";
    }
    // The zones this WebKit knows under their new names are there once each.
    for (const char* zone : {"America/Argentina/Buenos_Aires", "America/Nuuk", "Asia/Kolkata", "Europe/Kyiv", "Europe/Berlin"}) {
        EXPECT_EQ(std::ranges::count(zones, std::string(zone)), 1) << zone << " among " << listed.size() << " listed by the web view";
    }
}

// The hud's requests for the profile since `from` (its page's clock): the stand-in's record cannot
// tell the windows' requests apart, the page's own timing can.
std::string hud_profile_reads(const Json& from) {
    return "return performance.getEntriesByType('resource').filter((e) => /\\/v1\\/me(\\?|$)/.test(e.name) && e.startTime >= " + from.dump() +
           ").length;";
}
const auto at_least_one = [](const Json& v) { return v.is_number() && v.get<int>() >= 1; };

TEST_F(SettingsE2E, AnOrganizationSwitchReachesTheHudWindowWhoseNextMeetingReadsTheProfileAgain) {
    // The main window's word of a recording, as it sends it when one starts or stops: the hud reads
    // the profile only while there is a meeting.
    const auto meeting = [&](const char* id) {
        const std::string payload = id ? Json{{"recording", true}, {"meetingId", id}}.dump() : R"({"recording":false,"meetingId":null})";
        return program->await_in("main", "window.__CORVANE__.emitTo('hud', 'hud:instant-meeting-recording', " + payload + ")");
    };
    driver().switch_to(program->by_label().at("hud"));
    ASSERT_EQ(driver().poll("if (!window.__CORVANE__) return false; window.__switches = [];"
                            " performance.setResourceTimingBufferSize(10000);"
                            " window.__CORVANE__.listen('hud:org-project-changed', (p) => window.__switches.push({p, at: performance.now()}));"
                            " return true;",
                            is_true, 60s),
              true);

    // A first meeting: the hud reads the profile (the first organization's), then keeps it.
    ASSERT_EQ(meeting("meeting-before"), Json({{"ok", nullptr}}));
    driver().switch_to(program->by_label().at("hud"));
    const auto first_reads = driver().poll(hud_profile_reads(0), at_least_one, 60s);
    ASSERT_TRUE(at_least_one(first_reads)) << first_reads.dump() << "\n" << context();
    ASSERT_EQ(meeting(nullptr), Json({{"ok", nullptr}}));

    switch_scope("organization:general", "Change organization", "Beta");
    if (HasFatalFailure()) return;

    driver().switch_to(program->by_label().at("hud"));
    const auto heard = driver().poll("return window.__switches.map((s) => s.p);", [](const Json& v) { return v.is_array() && !v.empty(); }, 60s);
    ASSERT_EQ(heard, Json::parse(R"([{"orgName":"beta","projectName":"first"}])")) << context();
    const auto switched_at = driver().execute("return window.__switches[0].at;");

    // The next meeting reads the profile again, well within the time the hud would keep it otherwise.
    ASSERT_EQ(meeting("meeting-after"), Json({{"ok", nullptr}}));
    driver().switch_to(program->by_label().at("hud"));
    const auto reads_after = driver().poll(hud_profile_reads(switched_at), at_least_one, 60s);
    EXPECT_TRUE(at_least_one(reads_after)) << "the hud's next meeting did not read the profile again (" << reads_after.dump() << ")\n"
                                           << context();
    meeting(nullptr);
}


// The account a new user of `scripts/run` meets, no test seed: the cloud stand-in as that script
// starts it.
class SampleWorkspaceE2E : public SignedInProgram {
protected:
    void SetUp() override {
        start({"--sample-workspace"});
        if (HasFatalFailure()) return;
        ASSERT_EQ(driver().poll("return !!document.querySelector('.app-shell');", is_true, 120s), true) << context();
    }

    // The text of every row of the members list on screen, pending invitations included.
    Json member_rows(const std::function<bool(const Json&)>& done) {
        return driver().poll("return [...document.querySelectorAll('.workspace-member-row[data-kind]')].map((r) => r.dataset.kind + ': ' + r.innerText.replace(/\\s+/g, ' ').trim());",
                             done, 60s);
    }
};

const auto any_row = [](const Json& rows, const std::string& pattern) {
    const std::regex re(pattern);
    return rows.is_array() && std::any_of(rows.begin(), rows.end(), [&](const Json& r) { return r.is_string() && std::regex_search(r.get<std::string>(), re); });
};

TEST_F(SampleWorkspaceE2E, AScriptsRunAccountHasColleaguesASecondOrganizationToSwitchToAndAProjectToSwitchTo) {
    // The user's own team: colleagues with their roles to change, and an invitation still pending.
    open_tab("organization:members");
    // Each row's text begins with the avatar's initials.
    const auto own = member_rows([](const Json& rows) { return any_row(rows, "^invite: \\S+ new\\.hire@"); });
    EXPECT_TRUE(any_row(own, "^invite: \\S+ new\\.hire@.* Pending")) << own.dump();
    EXPECT_TRUE(any_row(own, "^member: \\S+ Grace Okafor ")) << own.dump();
    // A colleague's role becomes a choice once the organization's roles have come, which may be
    // after the rows.
    EXPECT_EQ(driver().poll("return document.querySelectorAll('.workspace-member-row[data-kind=member] [role=combobox]').length;",
                            [](const Json& n) { return n == 4; }, 60s),
              4)
        << own.dump();

    // The second organization: switching to it lists its thousands of made-up members and crawls its website.
    switch_scope("organization:general", "Change organization", "Northwind Sales");
    if (HasFatalFailure()) return;
    open_tab("organization:members");
    // A made-up member's row, after the initials: "Barbara Allen 117 barbara.117@example.com …".
    const char* made_up = "^member: \\S+ [A-Z][a-z]+ [A-Z][\\w-]+ (\\d+) [a-z]+\\.\\1@example\\.com ";
    const auto large = member_rows([&](const Json& rows) { return any_row(rows, made_up); });
    EXPECT_TRUE(any_row(large, made_up)) << large.dump() << "\n" << context();

    open_tab("project:knowledge-base");
    EXPECT_EQ(driver().poll("const t = document.querySelector('.settings-body')?.innerText ?? '';"
                            " return t.includes('northwind.example') && t.includes('Active');",
                            is_true, 90s),
              true)
        << "the organization's website did not turn Active\n" << context();

    // Its second project.
    switch_scope("project:general", "Change project", "Americas");
    if (HasFatalFailure()) return;
}

// The feedback form of the crash-report service, opened from the settings' header, draws on the
// page's own colours in either theme (it had named variables the page does not have, and drew
// transparent over the page).
TEST_F(SettingsE2E, TheFeedbackFormDrawsOnThePagesColoursInBothThemes) {
    // The form's panel and, for comparison, the tokens it should take, as the page computes them.
    const std::string colours =
        "const c = document.querySelector('#sentry-feedback')?.shadowRoot?.querySelector('.dialog__content');"
        " if (!c || c.getBoundingClientRect().width === 0) return null;"
        " const probe = document.createElement('div'); probe.style.background = 'var(--color-surface-overlay)';"
        " probe.style.color = 'var(--color-text)'; document.body.append(probe);"
        " const want = getComputedStyle(probe); const got = getComputedStyle(c);"
        " const r = {background: got.backgroundColor, text: got.color, wantBackground: want.backgroundColor, wantText: want.color};"
        " probe.remove(); return r;";
    for (const std::string theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        reload("localStorage.setItem('corvane-ui-theme', " + Json(theme).dump() + ");");
        if (HasFatalFailure()) return;
        open_tab("profile:profile");
        if (HasFatalFailure()) return;
        ASSERT_EQ(driver().poll(click_text_script("button", "Send Feedback"), is_true), true) << context();
        const Json got = driver().poll(colours, [](const Json& v) { return v.is_object(); }, 60s);
        ASSERT_TRUE(got.is_object()) << "the feedback form did not open\n" << context();
        EXPECT_NE(got["background"], "rgba(0, 0, 0, 0)") << got.dump();
        EXPECT_EQ(got["background"], got["wantBackground"]) << got.dump();
        EXPECT_EQ(got["text"], got["wantText"]) << got.dump();
        const auto shot = fs::path(CORVANE_ARTIFACTS_DIR) / ("feedback-form-" + theme + ".png");
        fs::create_directories(shot.parent_path());
        (void)testing::run_capture({"import", "-window", "root", shot.string()}, env);
    }
}

}  // namespace
}  // namespace corvane::e2e

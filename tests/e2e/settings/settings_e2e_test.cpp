// The settings in the real program's WebKitGTK page, signed in at both stand-ins: the page offers
// no public-key credentials, so adding a passkey says so and sends nothing.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "process.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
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

TEST(SettingsE2E, AddingAPasskeySaysTheAppCannotAndSendsNothing) {
    const std::string origin = CORVANE_API_ORIGIN;
    const auto port = origin_port(origin);
    ASSERT_TRUE(port) << "the build's cloud origin names no port: " << origin;
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    auto env = program_environment(dir.string(), xvfb.display());
    SignedInStandIns stand_ins(dir, env, *port, kUser);
    if (auto missing = stand_ins.not_ready()) FAIL() << *missing;
    auto program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program->ok());
    auto& driver = program->driver();
    const auto context = [&] { return stand_ins.context(); };

    // The account the settings show: two organizations.
    const std::string seed = Json{{"user", kUser},
                                  {"organizations", Json::array({Json{{"name", "acme"}, {"title", "Acme"}, {"projects", Json::array({"main"})}},
                                                                 Json{{"name", "beta"}, {"title", "Beta"}, {"projects", Json::array({"first"})}}})},
                                  {"me", {{"config", {{"lastOrg", {{"name", "acme"}, {"title", "Acme"}}}}}}}}
                                 .dump();
    ASSERT_EQ(program->await_in("main", "fetch('" + origin + "/__dev/users', {method: 'POST', headers: {'Content-Type': 'text/plain'}, body: " +
                                            Json(seed).dump() + "}).then((r) => r.status)"),
              Json({{"ok", 200}}))
        << context();
    // The page again, reading the new account: the old one must be gone before anything is pressed.
    program->in("main", "window.__beforeReload = true; location.reload(); return true;");
    ASSERT_EQ(driver.poll("return !window.__beforeReload && !!document.querySelector('.app-shell');", is_true, 120s), true) << context();
    ASSERT_EQ(driver.poll("const tab = document.querySelector('[data-tab=\"profile:security\"]'); if (tab) { tab.click(); return true; }"
                          " document.querySelector('.sidebar [data-panel=\"settings\"]')?.click(); return false;",
                          is_true, 120s),
              true)
        << "the settings did not open\n" << context();

    // Passkeys: no public-key credentials in this web view.
    EXPECT_EQ(program->in("main", "return typeof PublicKeyCredential === 'undefined' || !navigator.credentials?.create;"), true);
    ASSERT_EQ(driver.poll(click_text_script("button", "Add passkey"), is_true), true) << context();
    ASSERT_EQ(driver.poll(type_script("[role=dialog] input", "Work laptop"), is_true), true);
    ASSERT_EQ(driver.poll(click_text_script("[role=dialog] button", "Continue"), is_true), true);
    EXPECT_EQ(driver.poll("return document.querySelector('[role=dialog]')?.textContent.includes(\"Passkeys aren't supported in this app yet.\");", is_true),
              true);
    const auto asked = program->await_in(
        "main", "fetch('" + origin + "/__dev/requests?user=" + kUser + "').then((r) => r.json()).then((l) => l.filter((x) => x.path.includes('/passkeys/register')).length)");
    EXPECT_EQ(asked, Json({{"ok", 0}}));
    driver.execute("(document.activeElement ?? document).dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); return true;");
    ASSERT_EQ(driver.poll("return !document.querySelector('[role=dialog]');", is_true), true) << "the passkey dialog stayed open";
}

}  // namespace
}  // namespace corvane::e2e

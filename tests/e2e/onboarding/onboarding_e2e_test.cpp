// A newcomer's whole onboarding in the program's own windows: signed in with the code the daemon
// prints, the workspace created from a company name and a site, brand intel filled by the cloud
// stand-in's crawl, and home at the end; the hud window hears of the new organization and project
// by their names, and the daemon of the finished onboarding.

#include <filesystem>
#include <memory>
#include <regex>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::program_environment;

constexpr auto kLimit = std::chrono::seconds(90);
const auto yes = [](const Json& v) { return v == true; };

// Types into the field as a keyboard does for the page's forms (the value, then an input event;
// again should a re-render have emptied it), then clicks the button once the screen lets it.
std::string type_then_click(const std::string& field, const std::string& value, const std::string& button) {
    return "const el = document.querySelector(" + Json(field).dump() + "); if (!el) return false;"
           "if (el.value !== " + Json(value).dump() + ") {"
           "  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, " + Json(value).dump() + ");"
           "  el.dispatchEvent(new Event('input', {bubbles: true})); return false; }"
           "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === " + Json(button).dump() + ");"
           "if (!b || b.disabled || b.getAttribute('aria-busy') === 'true') return false; b.click(); return true;";
}

std::string fill(const std::string& field, const std::string& value) {
    return "const el = document.querySelector(" + Json(field).dump() + "); if (!el) return false;"
           "if (el.value === " + Json(value).dump() + ") return true;"
           "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, " + Json(value).dump() + ");"
           "el.dispatchEvent(new Event('input', {bubbles: true})); return false;";
}

std::string click_button(const std::string& text) {
    return "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === " + Json(text).dump() + ");"
           "if (!b || b.disabled) return false; b.click(); return true;";
}

std::vector<std::string> messages_of(const std::vector<Json>& record) {
    std::vector<std::string> out;
    for (const auto& l : record) {
        if (l.value("event", "") == "message") out.push_back(l["message"].value("type", "?"));
    }
    return out;
}

TEST(OnboardingE2E, ANewcomerCreatesAWorkspaceReviewsBrandIntelAndLandsOnHomeWithTheHudTold) {
    const std::string origin = CORVANE_API_ORIGIN;
    const auto colon = origin.rfind(':');
    if (colon == std::string::npos || colon < origin.find("://") + 3) GTEST_SKIP() << "no stand-in port in " << origin;
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "stand-in");
    testing::StandIn daemon(dir / "stand-in", dir / "data-dir", "8769");
    ASSERT_EQ(daemon.port(), 8769) << daemon.output();
    const auto env = program_environment(dir.string(), xvfb.display());
    Child cloud({"node", CORVANE_DEV_CLOUD_MAIN, "--port", origin.substr(colon + 1), "--tokens-file",
                 (dir / "data-dir" / "dev-cloud-tokens.json").string()},
                env, (dir / "cloud.log").string());
    ASSERT_TRUE(testing::eventually([&] { return files::read_bytes(dir / "cloud.log").value_or("").find("listening") != std::string::npos; },
                                    std::chrono::seconds(60)));
    const auto cloud_log = [&] { return files::read_bytes(dir / "cloud.log").value_or(""); };

    DrivenProgram program(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
    ASSERT_TRUE(program.ok());
    // The hud window listens for the main window's word of a new workspace.
    program.driver().switch_to(program.by_label().at("hud"));
    ASSERT_EQ(program.driver().poll("if (!window.__CORVANE__) return false; window.__orgChanges = [];"
                                    "window.__CORVANE__.listen('hud:org-project-changed', (p) => window.__orgChanges.push(p)); return true;",
                                    yes, kLimit),
              true);

    auto& driver = program.driver();
    driver.switch_to(program.by_label().at("main"));
    ASSERT_EQ(driver.poll("const g = document.querySelector('[data-gate=\"sign-in\"]'); return g ? g.dataset.mode : null;",
                          [](const Json& v) { return v == "login"; }, kLimit),
              "login");
    ASSERT_EQ(driver.poll(type_then_click("#sign-in-email", "newcomer@corvane.test", "Continue"), yes, kLimit), true) << daemon.output();
    ASSERT_EQ(driver.poll("return !!document.querySelector('#sign-in-otp');", yes, kLimit), true) << daemon.output();
    std::smatch m;
    std::string out;
    ASSERT_TRUE(testing::eventually([&] {
        out = daemon.output();
        return std::regex_search(out, m, std::regex("sign-in code for newcomer@corvane\\.test: (\\d{6})"));
    })) << out;
    ASSERT_EQ(driver.poll(type_then_click("#sign-in-otp", m[1].str(), "Verify code"), yes, kLimit), true) << daemon.output();

    // A user without a workspace is on its first step.
    ASSERT_EQ(driver.poll("return location.pathname;", [](const Json& v) { return v == "/onboarding/workspace"; }, kLimit),
              "/onboarding/workspace")
        << cloud_log();
    ASSERT_EQ(driver.poll(fill("input[placeholder='Company name']", "Example Co"), yes, kLimit), true);
    ASSERT_EQ(driver.poll(type_then_click("input[placeholder='example.com']", "example.com", "Create workspace"), yes, kLimit), true);

    ASSERT_EQ(driver.poll("return location.pathname;", [](const Json& v) { return v == "/onboarding/brand-intel"; }, kLimit),
              "/onboarding/brand-intel")
        << cloud_log();
    // The stand-in's crawl fills the attributes; the page asks again every 10 s.
    const auto speech = driver.poll("const s = document.querySelector('[data-speech]'); return s ? s.textContent : null;",
                                    [](const Json& v) { return v.is_string() && v.get<std::string>().starts_with("Here's what I found"); },
                                    kLimit);
    EXPECT_EQ(speech, "Here's what I found about Example Co. Take a quick look before we keep going.");

    // The hud heard the names the cloud gave the new organization and project.
    driver.switch_to(program.by_label().at("hud"));
    const auto changes = driver.poll("return window.__orgChanges;", [](const Json& v) { return v.is_array() && !v.empty(); }, kLimit);
    ASSERT_EQ(changes.size(), 1u) << changes.dump();
    EXPECT_EQ(changes[0], Json::parse(R"({"orgName":"example-co","projectName":"example-co-project"})"));

    driver.switch_to(program.by_label().at("main"));
    ASSERT_EQ(driver.poll(click_button("Let's get started!"), yes, kLimit), true);
    const auto home = driver.poll(
        "const h = document.querySelector('.app-shell [data-screen=\"nav.home\"] h1'); return location.pathname === '/' && h ? h.textContent : null;",
        [](const Json& v) { return v.is_string(); }, kLimit);
    EXPECT_EQ(home, "Home");
    const auto workspace = driver.poll("const w = document.querySelector('.app-shell [data-workspace]'); return w ? w.textContent : null;",
                                       [](const Json& v) { return v.is_string(); }, kLimit);
    EXPECT_EQ(workspace, "Example Co");
    // The daemon heard of the end only after the cloud took it, which the page waits for.
    const auto record = daemon.record_until([](const std::vector<Json>& r) {
        const auto types = messages_of(r);
        return std::find(types.begin(), types.end(), "onboarding:complete") != types.end();
    });
    const auto types = messages_of(record);
    EXPECT_NE(std::find(types.begin(), types.end(), "onboarding:complete"), types.end()) << daemon.output();
    cloud.stop();
}

}  // namespace
}  // namespace corvane::e2e

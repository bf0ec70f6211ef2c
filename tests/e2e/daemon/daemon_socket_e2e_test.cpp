// The program's windows and the stand-in daemon, as a user runs them: the token the daemon
// wrote into the data directory reaches it from each window, the page's security policy lets
// the windows reach the daemon's ports (and no other loopback port), and the main window gets
// to its sign-in step; with the cloud stand-in beside them, a newcomer signs in with the code the
// daemon prints and reaches the application shell with their workspace.

#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "process.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"
#include "common/files.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing::accepted_connections;
using testing::Child;
using testing::program_environment;

std::vector<std::string> received(const std::vector<Json>& record, int connection) {
    std::vector<std::string> out;
    for (const auto& l : record) {
        if (l.value("event", "") == "message" && l["connection"] == connection) out.push_back(l["message"].value("type", "?"));
    }
    return out;
}

class DaemonSocketE2E : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "stand-in");
        daemon = std::make_unique<testing::StandIn>(dir / "stand-in", dir / "data-dir", "8769");
        ASSERT_EQ(daemon->port(), 8769) << daemon->output();
        env = program_environment(dir.string(), xvfb.display());
    }

    // The program, its main window at the sign-in step with the daemon reachable.
    void start_at_sign_in() {
        program = std::make_unique<DrivenProgram>(env, (dir / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
        program->driver().switch_to(program->by_label().at("main"));
        ASSERT_EQ(program->driver().poll("const g = document.querySelector('[data-gate=\"sign-in\"]'); return g ? g.dataset.mode : null;",
                                         [](const Json& v) { return v == "login"; }, std::chrono::seconds(90)),
                  "login");
    }

    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    std::unique_ptr<testing::StandIn> daemon;
    std::vector<std::string> env;
    std::unique_ptr<DrivenProgram> program;
};

TEST_F(DaemonSocketE2E, EveryWindowAuthenticatesWithTheDataDirectorysTokenAndMainReachesSignIn) {
    ASSERT_NO_FATAL_FAILURE(start_at_sign_in());

    // Main, hud and notification each hold an authenticated socket; the pill has none.
    const auto record = daemon->record_until([](const std::vector<Json>& r) { return accepted_connections(r).size() == 3; });
    const auto ok = accepted_connections(record);
    ASSERT_EQ(ok.size(), 3u) << daemon->output();
    std::multiset<std::vector<std::string>> firsts;
    for (int c : ok) {
        auto types = received(record, c);
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), "auth");
        types.resize(std::min<std::size_t>(types.size(), 5));
        firsts.insert(types);
    }
    EXPECT_EQ(firsts.count({"auth", "auth:me", "deal:fetch", "settings:get", "agent-chats:list"}), 1u)
        << "the main window asks for its state right after the auth message";

    // The policy names the daemon's two ports; another loopback port is refused.
    const auto tried = program->await_in(
        "pill",
        "Promise.all([8769, 8779, 8770].map(port => new Promise(done => {"
        "  const url = 'ws://127.0.0.1:' + port;"
        "  const seen = e => { if (e.blockedURI && e.blockedURI.startsWith(url)) done('refused'); };"
        "  document.addEventListener('securitypolicyviolation', seen);"
        "  try { const ws = new WebSocket(url); ws.onopen = () => { ws.close(); done('opened'); };"
        "        ws.onerror = () => setTimeout(() => done('failed'), 500); }"
        "  catch (e) { done('refused'); }"
        "})))");
    EXPECT_EQ(tried, Json::parse(R"({"ok":["opened","failed","refused"]})")) << "8779 has nobody listening";
}

// Types into the field the way a keyboard does for the page's forms (the value, then an input
// event; again should a re-render have emptied it), then clicks the button once the screen lets it.
std::string type_then_click(const std::string& field, const std::string& value, const std::string& button) {
    return "const el = document.querySelector(" + Json(field).dump() + "); if (!el) return false;"
           "if (el.value !== " + Json(value).dump() + ") {"
           "  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(el, " + Json(value).dump() + ");"
           "  el.dispatchEvent(new Event('input', {bubbles: true})); return false; }"
           "const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === " + Json(button).dump() + ");"
           "if (!b || b.disabled) return false; b.click(); return true;";
}

const auto yes = [](const Json& v) { return v == true; };

TEST_F(DaemonSocketE2E, ANewcomerSignsInWithTheCodeTheDaemonPrintsAndReachesTheShellWithTheirWorkspace) {
    const std::string origin = CORVANE_API_ORIGIN;
    const auto colon = origin.rfind(':');
    if (colon == std::string::npos || colon < origin.find("://") + 3) GTEST_SKIP() << "no stand-in port in " << origin;
    // As scripts/run starts it: the tokens the daemon issues are read from its data directory.
    Child cloud({"node", CORVANE_DEV_CLOUD_MAIN, "--port", origin.substr(colon + 1), "--tokens-file",
                 (dir / "data-dir" / "dev-cloud-tokens.json").string()},
                env, (dir / "cloud.log").string());
    ASSERT_TRUE(testing::eventually([&] { return files::read_bytes(dir / "cloud.log").value_or("").find("listening") != std::string::npos; },
                                    std::chrono::seconds(60)));
    ASSERT_NO_FATAL_FAILURE(start_at_sign_in());
    auto& driver = program->driver();

    constexpr auto kLimit = std::chrono::seconds(90);
    ASSERT_EQ(driver.poll(type_then_click("#sign-in-email", "grace@corvane.test", "Continue"), yes, kLimit), true) << daemon->output();
    ASSERT_EQ(driver.poll("return !!document.querySelector('#sign-in-otp');", yes, kLimit), true) << daemon->output();

    // The code as the newcomer reads it at the terminal.
    std::smatch m;
    std::string out;
    ASSERT_TRUE(testing::eventually([&] {
        out = daemon->output();
        return std::regex_search(out, m, std::regex("sign-in code for grace@corvane\\.test: (\\d{6})"));
    })) << out;
    ASSERT_EQ(driver.poll(type_then_click("#sign-in-otp", m[1].str(), "Verify code"), yes, kLimit), true) << daemon->output();

    const auto workspace = driver.poll("const w = document.querySelector('.app-shell [data-workspace]'); return w ? w.textContent : null;",
                                       [](const Json& v) { return v.is_string(); }, std::chrono::seconds(90));
    EXPECT_EQ(workspace, "Grace's team") << files::read_bytes(dir / "cloud.log").value_or("");
    cloud.stop();
}

}  // namespace
}  // namespace corvane::e2e

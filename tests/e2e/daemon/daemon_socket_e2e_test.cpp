// The program's windows and the stand-in daemon, as a user runs them: the token the daemon
// wrote into the data directory reaches it from each window, the page's security policy lets
// the windows reach the daemon's ports (and no other loopback port), and the main window gets
// to its sign-in step.

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "driven_program.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using testing::accepted_connections;
using testing::program_environment;

std::vector<std::string> received(const std::vector<Json>& record, int connection) {
    std::vector<std::string> out;
    for (const auto& l : record) {
        if (l.value("event", "") == "message" && l["connection"] == connection) out.push_back(l["message"].value("type", "?"));
    }
    return out;
}

TEST(DaemonSocketE2E, EveryWindowAuthenticatesWithTheDataDirectorysTokenAndMainReachesSignIn) {
    Xvfb xvfb;
    testing::TempDir tmp;
    const fs::path dir = tmp.path();
    fs::create_directories(dir / "stand-in");
    testing::StandIn daemon(dir / "stand-in", dir / "data-dir", "8769");
    ASSERT_EQ(daemon.port(), 8769) << daemon.output();

    DrivenProgram program(program_environment(dir.string(), xvfb.display()), (dir / "webdriver.log").string(), {"--automation"});
    ASSERT_TRUE(program.ok());

    auto& driver = program.driver();
    driver.switch_to(program.by_label().at("main"));
    EXPECT_EQ(driver.poll("const g = document.querySelector('[data-gate=\"sign-in\"]'); return g ? g.dataset.mode : null;",
                          [](const Json& v) { return v == "login"; }, std::chrono::seconds(90)),
              "login");

    // Main, hud and notification each hold an authenticated socket; the pill has none.
    const auto record = daemon.record_until([](const std::vector<Json>& r) { return accepted_connections(r).size() == 3; });
    const auto ok = accepted_connections(record);
    ASSERT_EQ(ok.size(), 3u) << daemon.output();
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
    const auto tried = program.await_in(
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

}  // namespace
}  // namespace corvane::e2e

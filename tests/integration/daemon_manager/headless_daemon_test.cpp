// The daemon manager through the headless program, on the daemon's fixed ports (these tests
// hold the ctest lock of those ports).
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "build_binary.hpp"
#include "common/files.hpp"
#include "headless_driver.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HeadlessDaemon : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "home");
    }

    std::map<std::string, std::string> env() const {
        return {{"CORVANE_DATA_DIR", (dir_ / "data").string()},
                {"HOME", (dir_ / "home").string()},
                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "xdg-config").string()},
                {"CORVANE_DAEMON_EXTERNAL", ""},
                {"FAKE_DAEMON_REPORT", (dir_ / "report").string()}};
    }

    // The program alone in a folder, without the stand-in's launcher beside it, and a daemon
    // in the home folder's ".corvane/bin".
    std::string bare_program_with_home_daemon() const {
        // Beside the test, on the build tree's file system, so that the program can be hard-linked.
        const fs::path bare = fs::read_symlink("/proc/self/exe").parent_path() / "bare";
        fs::create_directories(bare);
        fs::remove(bare / "corvane-hud");
        std::error_code ec;
        fs::create_hard_link(HeadlessDriver::default_program(), bare / "corvane-hud", ec);
        if (ec) fs::copy_file(HeadlessDriver::default_program(), bare / "corvane-hud");
        fs::create_directories(dir_ / "home" / ".corvane" / "bin");
        fs::copy_file(build_binary("corvane-fake-daemon"), dir_ / "home" / ".corvane" / "bin" / "corvane-daemon");
        return (bare / "corvane-hud").string();
    }

    TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

// The messages of the connections the stand-in let in (it sent them the session state), numbered
// from 1 in the order they came. Every headless program probes the daemon's fixed port at start,
// so that of a test running beside this one may knock with its own token; it is turned away and
// does not count.
std::vector<std::string> messages_by_connection(const std::vector<Json>& record) {
    std::set<int> accepted;
    for (const auto& l : record) {
        if (l.value("event", "") == "sent" && l["message"].value("type", "") == "app:state") {
            accepted.insert(l["connection"].get<int>());
        }
    }
    std::map<int, int> number;
    std::vector<std::string> out;
    for (const auto& l : record) {
        if (l.value("event", "") != "message" || !accepted.contains(l["connection"].get<int>())) continue;
        const auto [at, _] = number.emplace(l["connection"].get<int>(), static_cast<int>(number.size()) + 1);
        out.push_back(std::to_string(at->second) + " " + to_compact(l["message"]));
    }
    return out;
}

TEST_F(HeadlessDaemon, ACompatibleDaemonIsKeptAndTheOneShotCommandsReachIt) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "daemon-health.json") << R"({"consecutive_failed_starts":3})";
    StandIn daemon(dir_, dir_ / "data", "8769");
    ASSERT_EQ(daemon.port(), 8769) << daemon.output();

    HeadlessDriver hud(env());
    hud.invoke(1, "get_daemon_repair_status");
    hud.invoke(2, "request_daemon_logout");
    hud.invoke(3, "forward_deep_link_to_daemon", Json{{"url", "corvane://auth/callback?code=x"}});
    // The two task commands may reply in either order.
    std::map<int, Json> replies;
    (void)hud.read_until(
        [&replies](const Json& v) {
            if (v.contains("id") && v.at("id").is_number_integer()) replies[v.at("id").get<int>()] = v;
            return replies.size() == 3;
        },
        30s);
    ASSERT_EQ(replies.size(), 3U) << hud.stderr_text();
    EXPECT_EQ(to_compact(replies[1]), R"({"id":1,"ok":true,"value":3})");
    EXPECT_EQ(to_compact(replies[2]), R"({"id":2,"ok":true,"value":null})");
    EXPECT_EQ(to_compact(replies[3]), R"({"id":3,"ok":true,"value":null})");
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(40s), 0);

    const auto record = daemon.record_until([](const std::vector<Json>& r) { return messages_by_connection(r).size() >= 5; });
    const auto seen = messages_by_connection(record);
    // Connection 1 is the start-up probe; the two commands run side by side, each on its own.
    ASSERT_EQ(seen.size(), 5U) << daemon.output();
    EXPECT_EQ(seen[0], R"(1 {"token":"<redacted>","type":"auth"})");
    auto has = [&](const std::string& line) { return std::find(seen.begin(), seen.end(), line) != seen.end(); };
    for (const int c : {2, 3}) EXPECT_TRUE(has(std::to_string(c) + R"( {"token":"<redacted>","type":"auth"})"));
    const bool logout_first = has(R"(2 {"type":"logout"})");
    EXPECT_TRUE(has(logout_first ? R"(3 {"type":"auth:oauth-callback","url":"corvane://auth/callback?code=x"})"
                                 : R"(2 {"type":"auth:oauth-callback","url":"corvane://auth/callback?code=x"})"));
    EXPECT_TRUE(logout_first || has(R"(3 {"type":"logout"})"));

    EXPECT_EQ(std::count_if(record.begin(), record.end(), [](const Json& l) { return l.value("event", "") == "listening"; }), 1);
    EXPECT_FALSE(fs::exists(dir_ / "data" / "daemon.log")) << "no daemon of the program's was started";
    auto health = files::read_bytes(dir_ / "data" / "daemon-health.json");
    EXPECT_EQ(health.value_or(""), R"({"consecutive_failed_starts":3})");
}

TEST_F(HeadlessDaemon, WithNoDaemonRunningTheHomeFoldersDaemonIsStartedAndEndsWithTheProgram) {
    auto vars = env();
    vars["FAKE_DAEMON_MODE"] = "hold";
    HeadlessDriver hud(vars, {}, bare_program_with_home_daemon());
    ASSERT_TRUE(eventually([&] { return fs::exists(dir_ / "report"); })) << hud.stderr_text();
    const auto report = files::read_bytes(dir_ / "report").value_or("");
    ASSERT_TRUE(report.starts_with("0 1 2 \nstdin=/dev/null\npid=")) << report;
    const pid_t pid = std::stoi(report.substr(report.find("pid=") + 4));
    EXPECT_EQ(::kill(pid, 0), 0);

    hud.close_input();
    EXPECT_EQ(hud.wait_exit(40s), 0);
    EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "the daemon ends with the program";
    const auto log = files::read_bytes(dir_ / "xdg-data" / "com.corvane.desktop" / "logs" / "hud.log").value_or("");
    EXPECT_NE(log.find("daemon_spawner: stopping daemon (pid " + std::to_string(pid) + ")"), std::string::npos) << log;
}

// Ended: no such process, or only its exit status is left (nobody has reaped it yet).
bool process_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return ::kill(pid, 0) != 0 && errno == ESRCH;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

// What the daemon started goes with it: a helper that ignores SIGTERM, left by a daemon that is
// still running at exit or by one that already exited by itself.
TEST_F(HeadlessDaemon, TheDaemonsOwnChildrenEndWithTheProgram) {
    for (const char* mode : {"fork", "fork-exit"}) {
        SCOPED_TRACE(mode);
        const auto child_report = dir_ / (std::string("child-") + mode);
        auto vars = env();
        vars["FAKE_DAEMON_MODE"] = mode;
        vars["FAKE_DAEMON_CHILD_REPORT"] = child_report.string();
        HeadlessDriver hud(vars, {}, bare_program_with_home_daemon());
        ASSERT_TRUE(eventually([&] { return fs::exists(child_report); })) << hud.stderr_text();
        const pid_t helper = std::stoi(files::read_bytes(child_report).value_or("0"));
        ASSERT_GT(helper, 0);
        EXPECT_FALSE(process_ended(helper));
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(40s), 0);
        EXPECT_TRUE(eventually([&] { return process_ended(helper); }, 10s)) << "the daemon's helper outlived the program";
        if (!process_ended(helper)) ::kill(helper, SIGKILL);
        fs::remove_all(dir_ / "home" / ".corvane");
    }
}

TEST_F(HeadlessDaemon, ADaemonThatExitsAtOnceIsCountedAndTheSecondFailureAsksForRepair) {
    auto vars = env();
    vars["FAKE_DAEMON_MODE"] = "exit";
    const auto program = bare_program_with_home_daemon();
    const auto health = dir_ / "data" / "daemon-health.json";
    {
        HeadlessDriver hud(vars, {}, program);
        ASSERT_TRUE(eventually([&] { return files::read_bytes(health).value_or("") == R"({"consecutive_failed_starts":1})"; }))
            << hud.stderr_text();
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(40s), 0);
        for (const auto& line : hud.seen) EXPECT_FALSE(line.contains("event")) << to_compact(line);
    }
    {
        HeadlessDriver hud(vars, {}, program);
        auto ev = hud.event("daemon-repair-needed", 40s);
        ASSERT_TRUE(ev) << hud.stderr_text();
        EXPECT_EQ(to_compact(ev->at("payload")), "2");
        hud.invoke(1, "get_daemon_repair_status");
        auto r = hud.reply(1);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->at("value"), 2);
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(40s), 0);
    }
}

// A restart whose new process cannot be started (the program's file was made unrunnable while it
// ran) answers the page with the reason; the program starts its daemon again and goes on. In a
// network of its own, so that no daemon of another test or session answers the probe.
TEST_F(HeadlessDaemon, ARestartThatCannotStartTheProgramStartsTheDaemonAgain) {
    const auto program = dir_ / "exe" / "corvane-hud";
    fs::create_directories(program.parent_path());
    fs::copy_file(HeadlessDriver::default_program(), program);
    fs::create_directories(dir_ / "home" / ".corvane" / "bin");
    fs::copy_file(build_binary("corvane-fake-daemon"), dir_ / "home" / ".corvane" / "bin" / "corvane-daemon");
    auto e = env();
    e["FAKE_DAEMON_MODE"] = "hold";
    const auto report = dir_ / "report";
    const auto daemon_pid = [&]() -> std::optional<pid_t> {
        const auto text = files::read_bytes(report);
        if (!text) return std::nullopt;
        const auto at = text->find("pid=");
        if (at == std::string::npos) return std::nullopt;
        return static_cast<pid_t>(std::stol(text->substr(at + 4)));
    };
    const auto wait_report = [&] {
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (!daemon_pid() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
        return daemon_pid();
    };
    HeadlessDriver hud(e, {}, program.string(), {"unshare", "--map-root-user", "--net"});
    const auto first = wait_report();
    ASSERT_TRUE(first.has_value()) << hud.stderr_text();
    fs::remove(report);
    fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);

    hud.invoke(1, "plugin:process|restart");
    const auto restarted = hud.reply(1);
    ASSERT_TRUE(restarted) << hud.stderr_text();
    EXPECT_EQ(to_compact(*restarted), R"j({"id":1,"ok":false,"error":"cannot start the program again: Permission denied (os error 13)"})j");
    const auto second = wait_report();
    ASSERT_TRUE(second.has_value()) << "no daemon after the failed restart: " << hud.stderr_text();
    EXPECT_NE(*second, *first);
    EXPECT_NE(::kill(*first, 0), 0) << "the first daemon was stopped for the restart";
    EXPECT_EQ(::kill(*second, 0), 0);

    hud.invoke(2, "get_daemon_repair_status");
    ASSERT_TRUE(hud.reply(2)) << "the program goes on";
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0) << hud.stderr_text();
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (::kill(*second, 0) == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_NE(::kill(*second, 0), 0) << "the daemon ends with the program";
}

}  // namespace
}  // namespace corvane::testing

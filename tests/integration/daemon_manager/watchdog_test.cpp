// Starting, watching and stopping a daemon: real child processes, probes against ephemeral
// loopback ports, events through a test host.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/files.hpp"
#include "common/log.hpp"
#include "common/start_switches.hpp"
#include "plugins/daemon_spawner/daemon_lifecycle.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "build_binary.hpp"
#include "env_scope.hpp"
#include "log_capture.hpp"
#include "raw_peer.hpp"
#include "temp_dir.hpp"
#include "test_host.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::RawPeer;

const std::string kAppState = R"({"type":"app:state"})";

bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = 30s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (cond()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return cond();
}

bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

class Watchdog : public ::testing::Test {
protected:
    void SetUp() override {
        env_.set("CORVANE_DATA_DIR", (dir_ / "data").string()).unset("CORVANE_DAEMON_EXTERNAL");
        fs::create_directories(dir_ / "exe");
        fs::copy_file(testing::build_binary("corvane-fake-daemon"), dir_ / "exe" / "corvane-daemon");
    }

    SpawnerSettings settings(std::vector<std::uint16_t> ports) const {
        SpawnerSettings s;
        s.probe.ports = std::move(ports);
        s.probe.read_token = []() -> Result<std::string> { return std::string("tok"); };
        s.binaries.exe_dir = dir_ / "exe";
        s.binaries.last_resort = dir_ / "nowhere";
        s.stop_grace = 300ms;
        return s;
    }

    std::vector<testing::DeliveredEvent> repair_events(testing::TestApp& t) {
        // Events are delivered from main-thread jobs: run what is queued.
        (void)t.host->pump_until([] { return false; }, 200ms);
        std::vector<testing::DeliveredEvent> out;
        for (auto& e : t.host->events()) {
            if (e.event == "daemon-repair-needed") out.push_back(e);
        }
        return out;
    }

    corvane::testing::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    testing::EnvScope env_;
    testing::LogCapture logs_{log::Level::Debug};
};

TEST_F(Watchdog, ADaemonThatExitsAtOnceIsCountedAndTheSecondFailureAsksForRepair) {
    env_.set("FAKE_DAEMON_MODE", "exit");
    testing::TestApp t;
    const auto start = std::chrono::steady_clock::now();
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        m.join_watchdog();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << "counted at the next pass, not at the deadline";
    EXPECT_EQ(read_daemon_health(), 1U);
    EXPECT_TRUE(repair_events(t).empty());
    EXPECT_EQ(logs_.messages(log::Level::Warn).back(), "daemon_spawner: daemon failed to become healthy (attempt 1)");
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        m.join_watchdog();
    }
    EXPECT_EQ(read_daemon_health(), 2U);
    const auto events = repair_events(t);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].payload, "2");
    EXPECT_FALSE(events[0].target.has_value());
}

TEST_F(Watchdog, ACountAtItsMaximumStaysThereAndStillAsksForRepair) {
    env_.set("FAKE_DAEMON_MODE", "exit");
    write_daemon_health(4294967295U);
    testing::TestApp t;
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        m.join_watchdog();
    }
    EXPECT_EQ(read_daemon_health(), 4294967295U);
    const auto events = repair_events(t);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].payload, "4294967295");
}

TEST_F(Watchdog, ACompatibleDaemonIsLeftAloneAndTheCountStays) {
    write_daemon_health(3);
    RawPeer daemon([](int fd) {
        (void)RawPeer::accept_upgrade(fd);
        RawPeer::write_all(fd, RawPeer::server_text_frame(kAppState));
        (void)RawPeer::read_until(fd, "never");
    });
    testing::TestApp t;
    DaemonManager m(settings({daemon.port()}));
    m.spawn(*t.app);
    EXPECT_EQ(m.child_pid(), std::nullopt);
    m.join_watchdog();
    EXPECT_EQ(read_daemon_health(), 3U);
    const auto infos = logs_.messages(log::Level::Info);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(), "daemon_spawner: compatible daemon already running on port " + std::to_string(daemon.port()));
}

TEST_F(Watchdog, AHealthyStartResetsTheCount) {
    write_daemon_health(5);
    env_.set("FAKE_DAEMON_MODE", "hold");
    // Something else answers the first probe; from then on a daemon does.
    std::atomic<int> seen{0};
    RawPeer port([&seen](int fd) {
        if (seen++ == 0) {
            (void)RawPeer::read_until(fd, "\r\n\r\n");
            RawPeer::write_all(fd, "HTTP/1.1 200 OK\r\n\r\n");
            return;
        }
        (void)RawPeer::accept_upgrade(fd);
        RawPeer::write_all(fd, RawPeer::server_text_frame(kAppState));
        (void)RawPeer::read_until(fd, "never");
    });
    testing::TestApp t;
    DaemonManager m(settings({port.port()}));
    m.spawn(*t.app);
    ASSERT_TRUE(m.child_pid().has_value());
    m.join_watchdog();
    EXPECT_EQ(read_daemon_health(), 0U);
    const auto warns = logs_.messages(log::Level::Warn);
    EXPECT_NE(std::find(warns.begin(), warns.end(),
                        "daemon_spawner: port " + std::to_string(port.port()) + " is occupied but did not pass health check"),
              warns.end());
}

TEST_F(Watchdog, TheDaemonGetsOnlyTheStandardStreamsAndIsGoneAfterStop) {
    // "stubborn" ignores SIGTERM (set up before it writes its report) and must be killed.
    for (const char* mode : {"hold", "stubborn"}) {
        env_.set("FAKE_DAEMON_MODE", mode);
        const auto report = dir_ / (std::string("report-") + mode);
        env_.set("FAKE_DAEMON_REPORT", report.string());
        testing::TestApp t;
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        env_.unset("FAKE_DAEMON_REPORT");
        const auto pid = m.child_pid();
        ASSERT_TRUE(pid.has_value()) << mode;
        ASSERT_TRUE(eventually([&] { return fs::exists(report); })) << mode;
        EXPECT_EQ(files::read_bytes(report).value_or(""), "0 1 2 \nstdin=/dev/null\npid=" + std::to_string(*pid) + "\n");
        ASSERT_TRUE(eventually([&] {
            auto log = files::read_bytes(dir_ / "data" / "daemon.log");
            return log && log->find("fake daemon holding") != std::string::npos;
        })) << "its output goes to daemon.log";
        EXPECT_EQ(fs::status(dir_ / "data" / "daemon.log").permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        m.stop();
        EXPECT_TRUE(process_gone(*pid)) << mode;
        EXPECT_EQ(m.child_pid(), std::nullopt);
        EXPECT_FALSE(fs::exists(dir_ / "data" / "daemon-health.json")) << "stopping while it starts counts nothing";
        m.stop();  // again: harmless
    }
}

// The switches the process entry sets for its own display start are still in the environment
// when the setup hook starts the daemon; the daemon is started without them, and with what the
// user set.
TEST_F(Watchdog, TheDaemonDoesNotInheritTheSwitchesOfTheProgramsOwnStart) {
    env_.set("FAKE_DAEMON_MODE", "exit").unset("GDK_GL").set("WEBKIT_DISABLE_DMABUF_RENDERER", "0");
    const auto report = dir_ / "env-report";
    env_.set("FAKE_DAEMON_ENV_REPORT", report.string());
    ASSERT_TRUE(start_switches::set("GDK_GL", "disable"));
    EXPECT_FALSE(start_switches::set("WEBKIT_DISABLE_DMABUF_RENDERER", "1")) << "the user's own value stays";
    testing::TestApp t;
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        m.join_watchdog();
    }
    start_switches::clear();
    ASSERT_TRUE(fs::exists(report));
    const auto environment = "\n" + files::read_bytes(report).value_or("");
    EXPECT_EQ(environment.find("\nGDK_GL="), std::string::npos) << environment;
    EXPECT_NE(environment.find("\nWEBKIT_DISABLE_DMABUF_RENDERER=0\n"), std::string::npos) << environment;
    EXPECT_NE(environment.find("\nFAKE_DAEMON_MODE=exit\n"), std::string::npos) << environment;
}

// A restart stops the daemon; when the new process cannot be started, this one starts its
// daemon again, with a watchdog of its own.
TEST_F(Watchdog, AStoppedDaemonIsStartedAgainOnResume) {
    env_.set("FAKE_DAEMON_MODE", "hold");
    testing::TestApp t;
    DaemonManager m(settings({RawPeer::closed_port()}));
    m.spawn(*t.app);
    const auto first = m.child_pid();
    ASSERT_TRUE(first.has_value());
    m.stop();
    ASSERT_EQ(m.child_pid(), std::nullopt);
    m.resume(*t.app);
    const auto second = m.child_pid();
    ASSERT_TRUE(second.has_value()) << "no daemon after the resume";
    EXPECT_NE(second, first);
    EXPECT_TRUE(process_gone(*first));
    EXPECT_FALSE(process_gone(*second));
    m.stop();
    EXPECT_TRUE(process_gone(*second));
}

TEST_F(Watchdog, NothingIsStartedInExternalModeOrWithoutAnExecutable) {
    env_.set("FAKE_DAEMON_MODE", "hold");
    testing::TestApp t;
    env_.set("CORVANE_DAEMON_EXTERNAL", "");
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        EXPECT_EQ(m.child_pid(), std::nullopt);
    }
    env_.unset("CORVANE_DAEMON_EXTERNAL");
    EXPECT_EQ(logs_.messages(log::Level::Warn).back(), "daemon_spawner: external daemon mode set, but no daemon is reachable");
    fs::remove(dir_ / "exe" / "corvane-daemon");
    {
        DaemonManager m(settings({RawPeer::closed_port()}));
        m.spawn(*t.app);
        EXPECT_EQ(m.child_pid(), std::nullopt);
    }
    EXPECT_EQ(logs_.messages(log::Level::Warn).back(),
              "daemon_spawner: corvane-daemon binary not found — triple: x86_64-unknown-linux-gnu");
    EXPECT_FALSE(fs::exists(dir_ / "data" / "daemon-health.json"));
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

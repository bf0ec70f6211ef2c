// Address bars through a real accessibility bus: a session bus of the test's own, the desktop's
// accessibility bus launched from it, and a GTK window under an Xvfb of the test's own.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "build_binary.hpp"
#include "detection_test_support.hpp"
#include "env_scope.hpp"
#include "log_capture.hpp"
#include "platform/linux/atspi_address_bar.hpp"
#include "xvfb.hpp"

namespace corvane::platform::atspi {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kMeeting = "https://meet.google.com/abc-defg-hij";
constexpr const char* kFirefoxMeeting = "https://zoom.us/j/123";

std::string read_address_line(const fs::path& file, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        std::string line;
        if (std::getline(in, line) && !line.empty()) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The session bus starts the accessibility bus and registry on demand; when the bus ends they
// end too. They are made this process's children so that they are reaped here, not left behind.
class AdoptedHelpers {
public:
    AdoptedHelpers() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedHelpers() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const pid_t r = ::waitpid(-1, nullptr, WNOHANG);
            if (r < 0 && errno == ECHILD) return;
            if (r == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    AdoptedHelpers(const AdoptedHelpers&) = delete;
    AdoptedHelpers& operator=(const AdoptedHelpers&) = delete;
};

TEST(AtspiAddressBar, ReadsTheFirstEntryOrFirefoxsAddressEntry) {
    AdoptedHelpers adopted;  // declared first: it waits after everything else has ended
    TempDir dir;
    e2e::Xvfb xvfb;
    // The accessibility bus keeps its socket in the runtime folder: one of the test's own.
    const auto runtime = dir.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    testing::EnvScope env{{"XDG_RUNTIME_DIR", runtime.string()}, {"HOME", dir.path().string()}};
    const auto bus_file = dir.path() / "bus";
    testing::Child bus({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, testing::environment_with({}),
                       bus_file.string());
    const auto address = read_address_line(bus_file, std::chrono::seconds(20));
    ASSERT_FALSE(address.empty()) << "no session bus";
    env.set("DBUS_SESSION_BUS_ADDRESS", address).set("DISPLAY", xvfb.display());

    const auto log = dir.path() / "window.log";
    testing::Child window({testing::build_binary("browser_window_fixture").string(), kMeeting, kFirefoxMeeting},
                          testing::environment_with({{"DBUS_SESSION_BUS_ADDRESS", address},
                                                     {"DISPLAY", xvfb.display()},
                                                     {"GDK_BACKEND", "x11"},
                                                     {"NO_AT_BRIDGE", ""},
                                                     {"GTK_A11Y", ""}}),
                          log.string());
    ASSERT_EQ(read_address_line(log, std::chrono::seconds(30)), "ready");

    // Limits generous enough for a machine under heavy load.
    AtspiAddressBar reader(testing::build_binary("corvane-address-bar"),
                           AtspiLimits{std::chrono::seconds(10), 3000, std::chrono::seconds(60)});
    constexpr auto kWait = std::chrono::seconds(60);
    const auto pid = static_cast<std::uint32_t>(window.pid());
    // The window registers with the accessibility bus shortly after it shows.
    std::optional<std::string> text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!text && std::chrono::steady_clock::now() < deadline) {
        text = reader.read({pid, 0, false}, kWait);
        if (!text) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(text, kMeeting);
    EXPECT_EQ(reader.read({pid, 0, true}, kWait), kFirefoxMeeting);
    EXPECT_EQ(reader.read({static_cast<std::uint32_t>(::getpid()), 0, false}, kWait), std::nullopt)
        << "a process with no window of its own";
}

TEST(AtspiAddressBar, WithoutABusItAnswersNoneAndStartsNone) {
    testing::EnvScope env{{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}, {"AT_SPI_BUS_ADDRESS", std::nullopt}};
    EXPECT_FALSE(accessibility_bus_configured());
    AtspiAddressBar reader(testing::build_binary("corvane-address-bar"));
    EXPECT_EQ(reader.read({1, 0, false}, std::chrono::seconds(5)), std::nullopt);
}

TEST(AtspiAddressBar, AMissingHelperIsLoggedOnTheFirstAndEveryThousandthRequest) {
    TempDir dir;
    testing::EnvScope env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    corvane::testing::LogCapture logs(log::Level::Warn);
    const auto missing = dir.path() / "no-such-helper";
    AtspiAddressBar reader(missing);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(reader.read({1, 0, false}, std::chrono::seconds(30)), std::nullopt);
    const std::string line = "cannot start " + missing.string();
    EXPECT_EQ(logs.messages(log::Level::Warn, "corvane_hud_lib::platform"),
              (std::vector<std::string>{line + " (failure #1)", line + " (failure #1000)", line + " (failure #2000)"}));
}

TEST(AtspiAddressBar, AHelperThatStopsAnsweringIsReplaced) {
    TempDir dir;
    testing::EnvScope env{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};
    // A helper that hangs the first time it runs and answers every request the second time.
    const auto mark = dir.path() / "started-once";
    const auto helper = dir.path() / "helper";
    std::ofstream(helper) << "#!/bin/sh\n"
                          << "if [ ! -e '" << mark.string() << "' ]; then : > '" << mark.string()
                          << "'; exec sleep 100; fi\n"
                          << "while read line; do echo '{\"text\":\"https://zoom.us/j/1\"}'; done\n";
    fs::permissions(helper, fs::perms::owner_all);
    AtspiAddressBar reader(helper, AtspiLimits{std::chrono::milliseconds(100), 10, std::chrono::seconds(5)});
    EXPECT_EQ(reader.read({1, 0, false}, std::chrono::seconds(30)), std::nullopt);
    EXPECT_TRUE(fs::exists(mark));
    // The stuck helper was killed at its limit; the next request starts a new one.
    EXPECT_EQ(reader.read({1, 0, false}, std::chrono::seconds(30)), "https://zoom.us/j/1");
    EXPECT_EQ(reader.read({1, 0, true}, std::chrono::seconds(30)), "https://zoom.us/j/1");
}

}  // namespace
}  // namespace corvane::platform::atspi

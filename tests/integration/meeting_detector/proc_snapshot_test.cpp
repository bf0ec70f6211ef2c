#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "detection_test_support.hpp"
#include "platform/linux/proc_snapshot.hpp"

namespace corvane::platform::proc {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using namespace std::string_literals;

std::optional<std::string> name_of(ProcSnapshot& snapshot, pid_t pid) {
    auto list = snapshot.snapshot();
    if (!list) return std::nullopt;
    for (const auto& p : *list) {
        if (p.pid == static_cast<std::uint32_t>(pid)) return p.name;
    }
    return std::nullopt;
}

// Waits (generously) until the child has replaced itself with the copied program.
std::optional<std::string> settled_name(ProcSnapshot& snapshot, pid_t pid, const std::string& want) {
    std::optional<std::string> name;
    for (int i = 0; i < 500; ++i) {
        name = name_of(snapshot, pid);
        if (name == want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return name;
}

TEST(ProcSnapshot, ListsProcessesInAscendingOrderByTheirExecutable) {
    TempDir dir;
    const auto zoom = testing::program_copy("sleep", dir.path(), "zoom");
    testing::Child child({zoom.string(), "60"}, testing::environment_with({}));
    ProcSnapshot snapshot;
    EXPECT_EQ(settled_name(snapshot, child.pid(), "zoom"), "zoom");

    auto list = snapshot.snapshot();
    ASSERT_TRUE(list);
    EXPECT_TRUE(std::is_sorted(list->begin(), list->end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
    EXPECT_EQ(name_of(snapshot, ::getpid()), "meeting_detector_integration_tests");
    EXPECT_TRUE(std::none_of(list->begin(), list->end(), [](const auto& p) { return p.name.empty(); }));
}

TEST(ProcSnapshot, ADeletedExecutableKeepsItsName) {
    TempDir dir;
    const auto teams = testing::program_copy("sleep", dir.path(), "teams-for-linux");
    testing::Child child({teams.string(), "60"}, testing::environment_with({}));
    ProcSnapshot snapshot;
    ASSERT_EQ(settled_name(snapshot, child.pid(), "teams-for-linux"), "teams-for-linux");
    fs::remove(teams);  // as an update replaces the installed program under a running one
    EXPECT_EQ(name_of(snapshot, child.pid()), "teams-for-linux");
}

// A process list where one command line never comes (a FIFO no one writes stands in for a
// process stuck holding its memory lock): the snapshot still ends, naming that process by its
// comm, and names the others as before, by their command line once the reader is free again.
TEST(ProcSnapshot, ACommandLineThatNeverComesDoesNotHoldTheSnapshot) {
    TempDir root;
    const auto process = [&](const char* pid, const char* comm) {
        fs::create_directories(root.path() / pid);
        std::ofstream(root.path() / pid / "comm") << comm << "\n";
    };
    process("10", "stuck-proc");
    ASSERT_EQ(::mkfifo((root.path() / "10" / "cmdline").c_str(), 0600), 0);
    process("20", "zoom");
    std::ofstream(root.path() / "20" / "cmdline") << "/opt/zoom/zoom" << '\0' << "--url";
    ProcSnapshot snapshot(root.path(), std::chrono::milliseconds(100));
    auto list = snapshot.snapshot();
    ASSERT_TRUE(list) << list.error().message();
    ASSERT_EQ(list->size(), 2U);
    EXPECT_EQ((*list)[0].pid, 10U);
    EXPECT_EQ((*list)[0].name, "stuck-proc");
    // The reader is still held by the first read: the next process gets its comm too.
    EXPECT_EQ((*list)[1].name, "zoom");
    // A writer comes and the read left behind ends; the command line is then a plain file, which
    // the free reader reads.
    std::ofstream(root.path() / "10" / "cmdline") << "late";
    fs::remove(root.path() / "10" / "cmdline");
    std::ofstream(root.path() / "10" / "cmdline") << "/usr/bin/stuck-program" << '\0';
    std::optional<std::string> named;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (named != "stuck-program" && std::chrono::steady_clock::now() < until) {
        auto again = snapshot.snapshot();
        ASSERT_TRUE(again);
        named = (*again)[0].name;
        if (named != "stuck-program") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(named, "stuck-program");
}

TEST(ProcSnapshot, NameFallsBackFromTheLinkToTheCommandLineToComm) {
    using O = std::optional<std::string>;
    const std::tuple<O, O, O, const char*> cases[] = {
        {"/opt/zoom/zoom", "/opt/zoom/zoom\0--url"s, "zoom\n", "zoom"},
        {"/opt/zoom/zoom (deleted)", std::nullopt, std::nullopt, "zoom"},
        {"/usr/lib/firefox-esr/firefox-esr", std::nullopt, std::nullopt, "firefox-esr"},
        {std::nullopt, "/usr/lib/chromium/chromium\0--type=renderer"s, "chromium\n", "chromium"},
        {std::nullopt, "slack\0"s, std::nullopt, "slack"},
        {std::nullopt, ""s, "kworker/0:1\n", "kworker/0:1"},
        {std::nullopt, "\0"s, "kthreadd\n", "kthreadd"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& [exe, cmdline, comm, want] : cases) {
        EXPECT_EQ(executable_base_name(exe, cmdline, comm), want) << exe.value_or("-") << " / " << comm.value_or("-");
    }
}

}  // namespace
}  // namespace corvane::platform::proc

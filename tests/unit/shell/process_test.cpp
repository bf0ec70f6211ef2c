#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "facility_harness.hpp"
#include "shell/facilities/process_facility.hpp"

namespace corvane::shell::testing {
namespace {

using facilities::ProcessFacility;

TEST(ProcessFacility, ExitEndsTheLoopWithTheCode) {
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<ProcessFacility>(std::vector<std::string>{"prog"}, nullptr));
    Harness harness(std::move(list));
    EXPECT_EQ(harness.call("main", "plugin:process|exit", Json{{"code", 3}}), Reply(Json(nullptr)));
    EXPECT_EQ(harness.app().run(nullptr), 3);
    EXPECT_FALSE(harness.call("hud", "plugin:process|exit")) << "granted to main only";
}

TEST(ProcessFacility, RestartGivesUpTheLockStartsTheProgramAgainAndExits) {
    TempDir dir;
    const auto marker = dir.path() / "started.json";
    // The program here is this test binary: started again, it lists its tests into the marker.
    bool released = false;
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<ProcessFacility>(
        std::vector<std::string>{"restarted", "--gtest_list_tests", "--gtest_output=json:" + marker.string()},
        [&released] { released = true; }));
    Harness harness(std::move(list));
    EXPECT_EQ(harness.call("main", "plugin:process|restart"), Reply(Json(nullptr)));
    EXPECT_TRUE(released);
    EXPECT_EQ(harness.app().run(nullptr), 0);
    for (int i = 0; i < 250 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(std::filesystem::exists(marker));
}

// The new process cannot be started (here the file at the program's path cannot be run): what
// the restart gave up is taken back, the page hears why, and this process goes on.
TEST(ProcessFacility, ARestartThatCannotStartTheProgramTakesBackWhatItGaveUpAndGoesOn) {
    TempDir dir;
    const auto program = dir.path() / "corvane-hud";
    std::ofstream(program) << "#!/bin/sh\n";  // not executable
    std::vector<std::string> steps;
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<ProcessFacility>(
        std::vector<std::string>{program.string()}, [&steps] { steps.emplace_back("gave up"); }, program,
        [&steps](App&) { steps.emplace_back("took back"); }));
    Harness harness(std::move(list));
    EXPECT_EQ(harness.call("main", "plugin:process|restart"),
              Reply(std::unexpected(Json("cannot start the program again: Permission denied (os error 13)"))));
    EXPECT_EQ(steps, (std::vector<std::string>{"gave up", "took back"}));
    EXPECT_EQ(harness.call("main", "plugin:process|exit", Json{{"code", 7}}), Reply(Json(nullptr)));
    EXPECT_EQ(harness.app().run(nullptr), 7) << "the failed restart asked for no exit";
}

// After an update has put a new program file at the program's path, the restart runs the new one
// (the running process keeps the old file, which /proc/self/exe goes on naming).
TEST(ProcessFacility, RestartStartsWhatIsAtTheProgramsPathNow) {
    TempDir dir;
    const auto program = dir.path() / "corvane-hud";
    const auto marker = dir.path() / "started";
    const auto write_program = [&](const std::string& version) {
        const auto next = dir.path() / ("next-" + version);
        std::ofstream(next) << "#!/bin/sh\necho " << version << " > \"" << marker.string() << "\"\n";
        std::filesystem::permissions(next, std::filesystem::perms::owner_all);
        std::filesystem::rename(next, program);
    };
    write_program("old");
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<ProcessFacility>(std::vector<std::string>{program.string()}, nullptr, program));
    Harness harness(std::move(list));
    write_program("new");
    EXPECT_EQ(harness.call("main", "plugin:process|restart"), Reply(Json(nullptr)));
    EXPECT_EQ(harness.app().run(nullptr), 0);
    std::string started;
    for (int i = 0; i < 500 && started.empty(); ++i) {
        std::ifstream(marker) >> started;
        if (started.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(started, "new");
}

}  // namespace
}  // namespace corvane::shell::testing

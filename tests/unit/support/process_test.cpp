#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "process.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;

TEST(ChildProcess, RunGivesTheExitCodeAndOutputInTheEnvironmentItWasGiven) {
    const auto env = environment_with({{"CORVANE_RUN_VALUE", "given"}, {"HOME", ""}});
    const auto r = run({"sh", "-c", "printf '%s|%s' \"$CORVANE_RUN_VALUE\" \"${HOME-unset}\"; echo oops >&2; exit 3"}, env);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "given|unset") << "standard error stays out of the output";

    EXPECT_EQ(run({"/nonexistent/program"}, env).exit_code, 127);
}

TEST(ChildProcess, AProgramOverItsLimitIsKilledAndReportsNoExitCode) {
    const auto started = std::chrono::steady_clock::now();
    const auto r = run({"sh", "-c", "echo partial; exec sleep 60"}, environment_with({}), 2s);
    EXPECT_EQ(r.exit_code, std::nullopt);
    EXPECT_EQ(r.output, "partial\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 50s);
}

TEST(ChildProcess, PipesCarryInputAndOutputAndStopEndsAProgramThatIgnoresTerm) {
    Child cat({"cat"}, environment_with({}), ChildStreams{.pipe_input = true, .pipe_output = true, .log_path = {}});
    ASSERT_EQ(::write(cat.input(), "line\n", 5), 5);
    cat.close_input();
    std::string out;
    char buf[16];
    for (ssize_t n; (n = ::read(cat.output(), buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(out, "line\n");
    EXPECT_EQ(cat.wait_exit(30s), 0);
    EXPECT_EQ(cat.wait_exit(0ms), 0) << "a reaped child keeps its answer";

    TempDir dir;
    const auto log = dir.path() / "stubborn.log";
    Child stubborn({"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, environment_with({}),
                   log.string());
    // Started once it has written its line, so that the trap is in place.
    for (int i = 0; i < 3000 && std::filesystem::file_size(log) == 0; ++i) std::this_thread::sleep_for(10ms);
    const auto status = stubborn.stop(200ms);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_FALSE(stubborn.running());
}

}  // namespace
}  // namespace corvane::testing

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/log.hpp"
#include "env_scope.hpp"
#include "log_capture.hpp"
#include "plugins/daemon_spawner/daemon_env.hpp"
#include "test_files.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeEnv, LinesGiveTheirEntries) {
    struct Case {
        std::string line;
        std::optional<std::pair<std::string, std::string>> entry;
    };
    const Case cases[] = {
        {"# settings", std::nullopt},
        {"   # indented comment", std::nullopt},
        {"export API_MODE = 'staging'", std::pair{"API_MODE", "staging"}},
        {"EMPTY=", std::pair{"EMPTY", ""}},
        {"=orphan", std::nullopt},
        {"NOEQUALS", std::nullopt},
        {"A=x=y", std::pair{"A", "x=y"}},
        {"Q=\"quoted value\"", std::pair{"Q", "quoted value"}},
        {"M='mixed\"", std::pair{"M", "'mixed\""}},
        {"S='", std::pair{"S", "'"}},
        {"EXPORT A=1", std::pair{"EXPORT A", "1"}},
        {"export\tA=1", std::pair{"export\tA", "1"}},
        {"KEY=value # note", std::pair{"KEY", "value # note"}},
        {"  SPACED  =  v  ", std::pair{"SPACED", "v"}},
        {"\xEF\xBB\xBF" "FIRST=1", std::pair{"\xEF\xBB\xBF" "FIRST", "1"}},
        {"\xEF\xBB\xBF# not a comment", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto env = parse_runtime_env(c.line);
        if (!c.entry) {
            EXPECT_TRUE(env.empty()) << c.line;
            continue;
        }
        ASSERT_EQ(env.size(), 1U) << c.line;
        EXPECT_EQ(env.begin()->first, c.entry->first) << c.line;
        EXPECT_EQ(env.begin()->second, c.entry->second) << c.line;
    }
}

TEST(RuntimeEnv, LaterLinesWinAndLineEndingsDoNotMatter) {
    const auto lf = parse_runtime_env("export API_MODE = 'staging'\nAPI_MODE=prod\nB=2\n");
    const auto crlf = parse_runtime_env("export API_MODE = 'staging'\r\nAPI_MODE=prod\r\nB=2\r\n");
    EXPECT_EQ(lf, (RuntimeEnv{{"API_MODE", "prod"}, {"B", "2"}}));
    EXPECT_EQ(crlf, lf);
    EXPECT_TRUE(parse_runtime_env("A=\xFF\n").empty()) << "not UTF-8";
}

TEST(DaemonEnv, OverridesReplaceInheritedNamesWithoutRegardToCase) {
    const std::vector<std::string> base = {"PATH=/bin", "log_level=trace", "HOME=/h"};
    const auto env = apply_env_overrides(base, {{"LOG_LEVEL", "info"}, {"LOG_LEVEL", "debug"}, {"Log_Level", "warn"}});
    EXPECT_EQ(env, (std::vector<std::string>{"PATH=/bin", "HOME=/h", "Log_Level=warn"}));
}

class DaemonEnvFiles : public ::testing::Test {
protected:
    testing::LogCapture logs_{log::Level::Debug};
    testing::EnvScope env_{{"CORVANE_LOG_TRANSCRIPTS", std::nullopt}};
    testing::TempDir dir_;
};

TEST_F(DaemonEnvFiles, VerboseWithNoFilesGivesDebugAndThreeWarnings) {
    const auto env = build_daemon_env({dir_.path() / "res", std::nullopt}, dir_.path() / "bin" / "corvane-daemon", true);
    EXPECT_EQ(env, (EnvOverrides{{"LOG_LEVEL", "info"}, {"LOG_LEVEL", "debug"}}));
    EXPECT_EQ(logs_.messages(log::Level::Warn).size(), 3U);
}

TEST_F(DaemonEnvFiles, ResourcesAreFoundAndRuntimeValuesStayOutOfTheLog) {
    const auto res = dir_.path() / "res";
    const auto up = res / "_up_" / "_up_" / "_up_";
    testing::write_file(up / "dist" / "daemon-runtime.env", "log_level=warn\nAPI_KEY=sk-secret-value\n");
    testing::write_file(up / "dist" / "sqlcipher" / "libsqlcipher.so", "");
    fs::create_directories(up / "native" / "dist");
    env_.set("CORVANE_LOG_TRANSCRIPTS", "1");
    const auto env = build_daemon_env({res, std::nullopt}, dir_.path() / "bin" / "corvane-daemon", false);
    env_.unset("CORVANE_LOG_TRANSCRIPTS");
    const EnvOverrides want = {{"LOG_LEVEL", "info"},
                               {"CORVANE_LOG_TRANSCRIPTS", "1"},
                               {"API_KEY", "sk-secret-value"},
                               {"log_level", "warn"},
                               {"CORVANE_NATIVE_DIR", (up / "native" / "dist").string()},
                               {"CORVANE_SQLCIPHER_DYLIB", (up / "dist" / "sqlcipher" / "libsqlcipher.so").string()}};
    EXPECT_EQ(env, want);
    // The runtime file's log_level replaces the program's LOG_LEVEL once applied.
    const auto applied = apply_env_overrides({}, env);
    EXPECT_NE(std::find(applied.begin(), applied.end(), "log_level=warn"), applied.end());
    EXPECT_TRUE(logs_.messages(log::Level::Warn).empty());
    for (const auto& r : logs_.records()) EXPECT_EQ(r.message.find("sk-secret"), std::string::npos) << r.message;
}

TEST_F(DaemonEnvFiles, TheRuntimeFileIsLookedForBesideTheDaemonInItsOrder) {
    const auto d = dir_.path() / "install";
    const auto daemon = d / "corvane-daemon";
    testing::write_file(d / "Resources" / "daemon-runtime.env", "");
    EXPECT_EQ(find_runtime_env_file({std::nullopt, std::nullopt}, daemon), d / "Resources" / "daemon-runtime.env");
    testing::write_file(d / "resources" / "_up_" / "_up_" / "_up_" / "dist" / "daemon-runtime.env", "");
    EXPECT_EQ(find_runtime_env_file({std::nullopt, std::nullopt}, daemon),
              d / "resources" / "_up_" / "_up_" / "_up_" / "dist" / "daemon-runtime.env");
    testing::write_file(dir_.path() / "src" / "dist" / "daemon-runtime.env", "");
    EXPECT_EQ(find_runtime_env_file({std::nullopt, dir_.path() / "src"}, "corvane-daemon"),
              dir_.path() / "src" / "dist" / "daemon-runtime.env")
        << "a daemon path without a folder skips the places beside it";
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

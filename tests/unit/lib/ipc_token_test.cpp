#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "env_scope.hpp"
#include "lib/commands.hpp"
#include "plugins/daemon_spawner/data_dir.hpp"
#include "temp_dir.hpp"
#include "test_host.hpp"

namespace corvane::lib {
namespace {

namespace fs = std::filesystem;
using plugins::daemon_spawner::data_dir;
using corvane::testing::TempDir;

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(DataDir, ResolutionRules) {
    testing::EnvScope env{{"HOME", "/home/someone"}, {"CORVANE_DATA_DIR", "  /srv/corvane data \n"}};
    EXPECT_EQ(data_dir(), fs::path("/srv/corvane data"));
    env.set("CORVANE_DATA_DIR", "   ");
    EXPECT_EQ(data_dir(), fs::path("/home/someone/.corvane"));
    env.set("CORVANE_DATA_DIR", "\xFF\xFE");  // not UTF-8: unusable
    EXPECT_EQ(data_dir(), fs::path("/home/someone/.corvane"));
    env.unset("CORVANE_DATA_DIR");
    env.set("HOME", " /home/spaced ");  // the home folder is used untrimmed
    EXPECT_EQ(data_dir(), fs::path(" /home/spaced /.corvane"));
    env.unset("HOME");
    EXPECT_EQ(data_dir(), fs::path(".corvane"));
    EXPECT_EQ(plugins::daemon_spawner::ipc_token_path(), fs::path(".corvane/ipc-token"));
    EXPECT_EQ(plugins::daemon_spawner::daemon_health_path(), fs::path(".corvane/daemon-health.json"));
}

TEST(ReadIpcToken, RepliesTheTrimmedTokenOrAnIoError) {
    TempDir dir;
    testing::EnvScope env{{"CORVANE_DATA_DIR", dir.path().string()}};
    testing::TestApp t(dispatch_command);

    struct Case {
        const char* content;
        const char* token;
    };
    const Case cases[] = {
        {"abc123\n", "abc123"},
        {"\r\n  abc123 \t\r\n", "abc123"},
        {"", ""},
        {"  \n\n", ""},
        {"a b", "a b"},
    };
    for (const auto& c : cases) {
        write_file(dir.path() / "ipc-token", c.content);
        auto r = t.call("read_ipc_token");
        ASSERT_TRUE(r) << c.content;
        EXPECT_EQ(*r, Json(c.token));
    }

    write_file(dir.path() / "ipc-token", "tok\xFF");
    auto bad = t.call("read_ipc_token");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), (Json{{"kind", "io"}, {"message", "Failed to read IPC token: stream did not contain valid UTF-8"}}));

    fs::remove(dir.path() / "ipc-token");
    auto missing = t.call("read_ipc_token");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().at("kind"), "io");
    EXPECT_EQ(missing.error().at("message"), "Failed to read IPC token: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace corvane::lib

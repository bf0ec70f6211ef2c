#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "common/files.hpp"
#include "env_scope.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "test_files.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

TEST(HealthFile, ReadsOnlyAWellFormedCount) {
    struct Case {
        const char* text;
        std::uint32_t count;
    };
    const Case cases[] = {
        {R"({"consecutive_failed_starts":2})", 2},
        {"{\n  \"consecutive_failed_starts\": 3,\n  \"other\": [1, 2]\n}\n", 3},
        {R"({"consecutive_failed_starts":4294967295})", 4294967295U},
        {R"({"other":{"consecutive_failed_starts":5},"consecutive_failed_starts":0})", 0},
        {"{}", 0},
        {R"({"consecutive_failed_starts":-1})", 0},
        {R"({"consecutive_failed_starts":4294967296})", 0},
        {R"({"consecutive_failed_starts":1.5})", 0},
        {R"({"consecutive_failed_starts":2.0})", 0},
        {R"({"consecutive_failed_starts":"2"})", 0},
        {R"({"consecutive_failed_starts":1,"consecutive_failed_starts":1})", 0},
        {"\xEF\xBB\xBF{\"consecutive_failed_starts\":2}", 0},
        {R"({"consecutive_failed_starts":2} x)", 0},
        {R"({"consecutive_failed_starts":2}{})", 0},
        {"[2]", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_daemon_health(c.text), c.count) << c.text;
}

TEST(HealthFile, WriteCreatesAPrivateFolderAndTheExactBytes) {
    testing::TempDir dir;
    const auto data = dir.path() / "a" / "data";
    testing::EnvScope env{{"CORVANE_DATA_DIR", data.string()}};
    write_daemon_health(2);
    auto bytes = files::read_bytes(data / "daemon-health.json");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, R"({"consecutive_failed_starts":2})");
    EXPECT_EQ(bytes->size(), 31U);
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    EXPECT_EQ(read_daemon_health(), 2U);
    // Rewritten by rename: no temporary file is left beside it.
    write_daemon_health(7);
    EXPECT_EQ(read_daemon_health(), 7U);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()), 1);
}

TEST(HealthFile, ANonRegularFileReadsAsZeroWithoutBlocking) {
    testing::TempDir dir;
    testing::EnvScope env{{"CORVANE_DATA_DIR", dir.path().string()}};
    // A FIFO with no writer: opening it for reading the usual way would wait for ever.
    ASSERT_EQ(::mkfifo((dir.path() / "daemon-health.json").c_str(), 0600), 0);
    EXPECT_EQ(read_daemon_health(), 0U);
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

// The program run as `corvane-hud --headless`, driven through its standard input and output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "headless_driver.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir_ / "data"); }

    std::map<std::string, std::string> env() const {
        return {{"CORVANE_DATA_DIR", (dir_ / "data").string()},
                {"HOME", dir_.string()},
                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "xdg-config").string()}};
    }

    TempDir tmp_;
    const fs::path& dir_ = tmp_.path();
};

TEST_F(Headless, AnswersCommandsInOrderAndExitsCleanlyAtEndOfInput) {
    std::ofstream(dir_ / "data" / "ipc-token") << "s3cr3t-token\n";
    HeadlessDriver hud(env());
    hud.invoke(1, "read_ipc_token");
    hud.invoke(2, "Audio_Stop");
    hud.send_line("not json");
    hud.send_line(R"({"id":"three","cmd":"read_ipc_token","window":"hud"})");

    auto first = hud.reply(1);
    ASSERT_TRUE(first) << hud.stderr_text();
    EXPECT_EQ(to_compact(*first), R"({"id":1,"ok":true,"value":"s3cr3t-token"})");
    auto second = hud.reply(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(to_compact(*second), R"({"id":2,"ok":false,"error":"Command Audio_Stop not found"})");
    auto bad = hud.read_line();
    ASSERT_TRUE(bad);
    EXPECT_TRUE(bad->starts_with(R"({"id":null,"ok":false,"error":"invalid input line: )")) << *bad;
    auto named = hud.read_line();
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, R"({"id":"three","ok":true,"value":"s3cr3t-token"})");

    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

TEST_F(Headless, MissingTokenIsAnIoCommandError) {
    HeadlessDriver hud(env());
    hud.invoke(1, "read_ipc_token");
    auto r = hud.reply(1);
    ASSERT_TRUE(r) << hud.stderr_text();
    EXPECT_EQ(r->at("ok"), false);
    EXPECT_EQ(to_compact(r->at("error")),
              R"j({"kind":"io","message":"Failed to read IPC token: No such file or directory (os error 2)"})j");
}

TEST_F(Headless, PageEventsReachEveryListener) {
    HeadlessDriver hud(env());
    hud.send_line(R"({"event":"hud:log","payload":{"level":"warn","message":"from the page"},"window":"hud"})");
    auto ev = hud.event("hud:log");
    ASSERT_TRUE(ev) << hud.stderr_text();
    EXPECT_EQ(to_compact(ev->at("payload")), R"({"level":"warn","message":"from the page"})");
    hud.close_input();
    EXPECT_EQ(hud.wait_exit(), 0);
}

}  // namespace
}  // namespace corvane::testing

// What the setup hook leaves behind in the real program, run headless with folders of its own:
// the program log and its bridge from the page, rotation at start, pruning of old meeting files.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "common/files.hpp"
#include "headless_driver.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SetupHook : public ::testing::Test {
protected:
    void SetUp() override {
        logs_ = dir_ / "xdg-data" / "com.corvane.desktop" / "logs";
        fs::create_directories(logs_);
    }

    std::map<std::string, std::string> env() const {
        return {{"CORVANE_DATA_DIR", (dir_ / "data").string()},
                {"HOME", dir_.string()},
                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "xdg-config").string()},
                {"CORVANE_LOG_VERBOSE", ""}};
    }
    // Runs the program until it has answered one command, then lets it exit.
    void run_once(const std::vector<std::string>& lines = {}) {
        HeadlessDriver hud(env());
        for (const auto& l : lines) hud.send_line(l);
        hud.invoke(1, "read_ipc_token");
        // Generous bounds: a busy machine may take long to start the program.
        ASSERT_TRUE(hud.reply(1, 90s)) << hud.stderr_text();
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(90s), 0) << hud.stderr_text();
    }
    std::vector<std::string> log_lines() const {
        std::vector<std::string> out;
        std::istringstream in(files::read_bytes(logs_ / "hud.log").value_or(""));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    void seed(const std::string& name, std::size_t bytes, std::chrono::hours age = 0h) {
        std::ofstream(logs_ / name, std::ios::binary) << std::string(bytes, 'x');
        fs::last_write_time(logs_ / name, fs::file_time_type::clock::now() - age);
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(logs_)) out.insert(e.path().filename().string());
        return out;
    }

    TempDir tmp_;
    fs::path dir_ = tmp_.path();
    fs::path logs_;
};

TEST_F(SetupHook, OnlyExactErrorAndWarnRecordsFromThePageReachTheLog) {
    run_once({R"({"event":"hud:log","payload":{"level":"warn","message":"from the page"},"window":"hud"})",
              R"({"event":"hud:log","payload":{"level":"info","message":"not written"}})",
              R"({"event":"hud:log","payload":{"level":"Warn","message":"not written either"}})",
              R"({"event":"hud:log","payload":["error","from an array"]})",
              R"({"event":"hud:log","payload":{"level":"error"}})"});
    std::vector<std::string> page;
    for (const auto& line : log_lines()) {
        if (line.find("[webview]") != std::string::npos) page.push_back(line);
    }
    ASSERT_EQ(page.size(), 2u) << files::read_bytes(logs_ / "hud.log").value_or("");
    const std::regex form(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[(WARN|ERROR)\]\[webview\] .*)");
    EXPECT_TRUE(std::regex_match(page[0], form)) << page[0];
    EXPECT_TRUE(page[0].ends_with("[WARN][webview] from the page")) << page[0];
    EXPECT_TRUE(page[1].ends_with("[ERROR][webview] from an array")) << page[1];

    struct stat st {};
    ASSERT_EQ(::stat((logs_ / "hud.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SetupHook, AStartWithAnOversizedLogLeavesAFreshOneAndThreeStampedFiles) {
    seed("hud.log", 10u * 1024 * 1024 + 1);
    for (int day = 1; day <= 5; ++day) seed("hud_2026-01-0" + std::to_string(day) + "_08-00-00.log", 10);
    run_once();
    std::size_t stamped = 0;
    for (const auto& n : names()) {
        if (n.starts_with("hud_") && n.ends_with(".log")) ++stamped;
    }
    EXPECT_EQ(stamped, 3u);
    EXPECT_FALSE(names().contains("hud_2026-01-03_08-00-00.log"));
    EXPECT_LT(fs::file_size(logs_ / "hud.log"), 1024u * 1024);
}

TEST_F(SetupHook, MeetingFilesOlderThanAWeekArePrunedAtStart) {
    seed("meeting-12-01-10-00.wav", 100, 8 * 24h);
    seed("meeting-12-01-10-00.log", 100, 8 * 24h);
    seed("meeting-12-09-10-00.wav", 100, 6 * 24h);
    seed("notes.txt", 100, 30 * 24h);
    run_once();
    const auto left = names();
    EXPECT_FALSE(left.contains("meeting-12-01-10-00.wav"));
    EXPECT_FALSE(left.contains("meeting-12-01-10-00.log"));
    EXPECT_TRUE(left.contains("meeting-12-09-10-00.wav"));
    EXPECT_TRUE(left.contains("notes.txt"));
}

}  // namespace
}  // namespace corvane::testing

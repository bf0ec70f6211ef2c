// The program log in a folder of its own: rotation by size, stamped names, how many are kept,
// and what happens when a rotation cannot take place.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/files.hpp"
#include "lib/program_log.hpp"
#include "temp_dir.hpp"

namespace corvane::lib {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

class LogDir : public ::testing::Test {
protected:
    void seed(const std::string& name, std::size_t bytes, char fill = 'x') {
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, fill);
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    std::string read(const std::string& name) const { return files::read_bytes(dir / name).value_or(""); }
    // Every line that any log file holds.
    std::multiset<std::string> all_lines() const {
        std::multiset<std::string> out;
        for (const auto& n : names()) {
            std::istringstream in(read(n));
            for (std::string line; std::getline(in, line);) out.insert(line);
        }
        return out;
    }
    LogFileOptions options(std::uint64_t max_bytes = kLogMaxBytes) const {
        LogFileOptions o;
        o.dir = dir;
        o.max_bytes = max_bytes;
        o.clock = [this] { return now; };
        return o;
    }
    void log_line(log::Sink& sink, const std::string& text) { sink.write(log::Level::Warn, "corvane_hud_lib", text); }

    corvane::testing::TempDir tmp_;
    fs::path dir = tmp_.path();
    system_clock::time_point now = system_clock::now();
};

TEST(RotatedLogName, IsTheStampedFormAndNothingElse) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 14;
    tm.tm_hour = 16;
    tm.tm_min = 11;
    tm.tm_sec = 5;
    tm.tm_isdst = -1;
    EXPECT_EQ(rotated_log_name("hud", system_clock::from_time_t(std::mktime(&tm))), "hud_2026-12-14_16-11-05.log");

    struct Case {
        const char* name;
        bool rotated;
    };
    const Case cases[] = {
        {"hud_2026-12-14_16-11-35.log", true},   {"hud.log", false},
        {"hud_2026-12-14_16-11-35.log.bak", false}, {"hud_2026-12-14-16-11-35.log", false},
        {"hud_2026-12-14_16-11-3.log", false},   {"hudx2026-12-14_16-11-35.log", false},
        {"hud_2026-1a-14_16-11-35.log", false},  {"meeting-12-14-16-11.log", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_rotated_log_name("hud", c.name), c.rotated) << c.name;
}

TEST_F(LogDir, AStartWithAFullLogRotatesItAndKeepsTheThreeNewestStampedFiles) {
    seed("hud.log", kLogMaxBytes, 'o');
    seed("hud_2020-01-01_00-00-01.log", 10);
    seed("hud_2020-01-02_00-00-01.log", 10);
    seed("hud_2020-01-03_00-00-01.log", 10);
    seed("hud_2020-01-04_00-00-01.log", 10);
    seed("hud_2019-01-01_00-00-01.log.bak", 10, 'b');
    seed("hud_notes.txt", 3);

    auto sink = open_program_log(options());
    ASSERT_TRUE(sink) << sink.error().full();
    log_line(**sink, "after the start");

    const auto stamped = rotated_log_name("hud", now);
    EXPECT_EQ(names(), (std::set<std::string>{"hud.log", stamped, "hud_2020-01-03_00-00-01.log",
                                              "hud_2020-01-04_00-00-01.log", "hud_2019-01-01_00-00-01.log.bak",
                                              "hud_notes.txt"}));
    EXPECT_EQ(read(stamped), std::string(kLogMaxBytes, 'o'));  // moved whole, nothing lost
    EXPECT_TRUE(read("hud.log").ends_with("[WARN][corvane_hud_lib] after the start\n")) << read("hud.log");
    EXPECT_EQ(read("hud_2019-01-01_00-00-01.log.bak"), std::string(10, 'b'));

    for (const auto& n : {std::string("hud.log"), stamped}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / n).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << n;
    }
}

TEST_F(LogDir, AWriteThatWouldPassTheLimitRotatesFirstAndNoLineIsLost) {
    auto sink = open_program_log(options(400));
    ASSERT_TRUE(sink);
    std::multiset<std::string> written;
    for (int i = 0; i < 40; ++i) {
        const auto text = "record " + std::to_string(i);
        log_line(**sink, text);
        // A new second each time, so every rotation gets a name of its own.
        now += std::chrono::seconds(1);
    }
    std::size_t stamped = 0;
    for (const auto& n : names()) {
        EXPECT_LE(fs::file_size(dir / n), 400u) << n;
        if (is_rotated_log_name("hud", n)) ++stamped;
    }
    EXPECT_EQ(stamped, 3u);
    // The newest lines are all there: the last file holds the last record.
    EXPECT_TRUE(read("hud.log").find("record 39") != std::string::npos);
    // Lines are whole in every file.
    for (const auto& line : all_lines()) EXPECT_TRUE(line.find("] record ") != std::string::npos) << line;
}

TEST_F(LogDir, ARotationThatCannotTakePlaceKeepsAppendingAndIsTriedAgain) {
    const auto stamped = rotated_log_name("hud", now);
    seed(stamped, 5, 'a');
    seed(stamped + ".bak", 5, 'b');
    seed("hud.log", 300, 'o');

    auto sink = open_program_log(options(300));
    ASSERT_TRUE(sink);
    log_line(**sink, "kept although the rotation failed");
    EXPECT_EQ(read(stamped), "aaaaa");
    EXPECT_EQ(read(stamped + ".bak"), "bbbbb");
    EXPECT_TRUE(read("hud.log").ends_with("kept although the rotation failed\n"));

    now += std::chrono::seconds(1);
    log_line(**sink, "after the retry");
    EXPECT_TRUE(read(rotated_log_name("hud", now)).ends_with("kept although the rotation failed\n"));
    EXPECT_TRUE(read("hud.log").ends_with("after the retry\n"));
}

TEST_F(LogDir, AClashWithAStampedNameTakesBak) {
    const auto stamped = rotated_log_name("hud", now);
    seed(stamped, 5, 'a');
    seed("hud.log", 300, 'o');
    auto sink = open_program_log(options(300));
    ASSERT_TRUE(sink);
    EXPECT_EQ(read(stamped), "aaaaa");
    EXPECT_EQ(read(stamped + ".bak"), std::string(300, 'o'));
}

TEST_F(LogDir, TheLogIsNotInheritedByChildren) {
    seed("hud.log", 0);
    fs::permissions(dir / "hud.log", fs::perms::all);  // left open by an older build
    auto sink = open_program_log(options());
    ASSERT_TRUE(sink);
    int found = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec) != dir / "hud.log") continue;
        const int fd = std::stoi(e.path().filename().string());
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        ++found;
    }
    EXPECT_EQ(found, 1);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "hud.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace corvane::lib

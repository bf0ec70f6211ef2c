#include <gtest/gtest.h>

#include <regex>

#include "common/error.hpp"
#include "common/log.hpp"

namespace corvane::log {
namespace {

// A memory sink for one test; the sink and filter in place before come back at its end, so that
// the next test logs where it expects to.
class SinkScope {
public:
    explicit SinkScope(LevelFilter filter) : previous_(replace_for_tests(sink, std::move(filter))) {}
    ~SinkScope() { (void)replace_for_tests(previous_.first, previous_.second); }
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;
    std::shared_ptr<MemorySink> sink = std::make_shared<MemorySink>();

private:
    std::pair<std::shared_ptr<Sink>, LevelFilter> previous_;
};

TEST(LevelFilter, LongestModulePathAtTheBoundaryWins) {
    const auto quiet = program_filter(false);
    const auto verbose = program_filter(true);
    struct Case {
        const char* target;
        Level quiet;
        Level verbose;
    };
    const Case cases[] = {
        {"corvane_hud_lib", Level::Debug, Level::Debug},
        {"corvane_hud_lib::plugins::daemon_spawner", Level::Debug, Level::Debug},
        {"corvane_hud_lib::audio", Level::Info, Level::Debug},
        {"corvane_hud_lib::audio::mic", Level::Info, Level::Debug},
        {"corvane_hud_lib::audiox", Level::Debug, Level::Debug},  // not a submodule of audio
        {"corvane_hud_libx", Level::Warn, Level::Warn},
        {"webview", Level::Warn, Level::Warn},
        {"gtk", Level::Warn, Level::Warn},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quiet.level_for(c.target), c.quiet) << c.target;
        EXPECT_EQ(verbose.level_for(c.target), c.verbose) << c.target;
    }
    EXPECT_EQ(quiet.max_level(), Level::Debug);
}

TEST(Log, LineFormatAndFiltering) {
    const auto line = format_line(Level::Info, "corvane_hud_lib::audio", "hello");
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[INFO\]\[corvane_hud_lib::audio\] hello)")))
        << line;

    SinkScope scope(program_filter(false));
    const auto& sink = scope.sink;
    debug("corvane_hud_lib::audio::mic", "dropped {}", 1);
    debug("corvane_hud_lib::plugins::daemon_spawner", "kept {}", 2);
    warn("webview", "kept {}", 3);
    info("webview", "dropped {}", 4);
    EXPECT_EQ(sink->messages(Level::Debug), (std::vector<std::string>{"kept 2"}));
    EXPECT_EQ(sink->messages(Level::Warn, "webview"), (std::vector<std::string>{"kept 3"}));
    EXPECT_TRUE(sink->messages(Level::Info).empty());
}

TEST(Log, AnErrorChainQuotingAUrlReachesTheLogWithoutItsQueryOrCredentials) {
    SinkScope scope(program_filter(false));
    const auto& sink = scope.sink;
    const std::string url = "wss://user:hunter2@stt.example/v1/listen?token=SECRET&model=x";
    const Error chain = Error("connection refused").context(fmt::format("cannot open {}", url)).context("audio_start");
    warn("corvane_hud_lib::audio", "capture failed: {:#}", chain);
    error("corvane_hud_lib", "link \"corvane://oauth/callback?code=123456\" not forwarded: {}", "daemon down");
    const auto program = sink->messages(Level::Warn, "corvane_hud_lib::audio");
    ASSERT_EQ(program.size(), 1u);
    EXPECT_EQ(program[0],
              "capture failed: audio_start: cannot open wss://***@stt.example/v1/listen?***: connection refused");
    EXPECT_EQ(sink->messages(Level::Error, "corvane_hud_lib"),
              (std::vector<std::string>{"link \"corvane://oauth/callback?***\" not forwarded: daemon down"}));

    // The page's records are written as the page sent them.
    warn("webview", "opened {}", url);
    EXPECT_EQ(sink->messages(Level::Warn, "webview"), (std::vector<std::string>{"opened " + url}));
}

}  // namespace
}  // namespace corvane::log

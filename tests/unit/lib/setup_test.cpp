// The setup hook's order and failure paths, the "hud:log" bridge and the second-launch hand-off,
// over a scripted host.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "common/log.hpp"
#include "lib/second_instance.hpp"
#include "lib/setup_app.hpp"
#include "lib/webview_log.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"
#include "test_host.hpp"

namespace corvane::lib {
namespace {

namespace fs = std::filesystem;
using corvane::testing::TestApp;

class NamedFacility final : public shell::Facility {
public:
    NamedFacility(std::string name, std::vector<std::string>& trail, bool fails)
        : name_(std::move(name)), trail_(trail), fails_(fails) {}
    [[nodiscard]] std::string_view name() const override { return name_; }
    Result<void> init(shell::App&) override {
        trail_.push_back(name_);
        if (fails_) return fail("no {} here", name_);
        return {};
    }
    bool handle(std::string_view, shell::Invocation&, shell::App&) override { return false; }

private:
    std::string name_;
    std::vector<std::string>& trail_;
    bool fails_;
};

struct Recorded {
    std::vector<std::string> trail;
    SetupParts parts;
    corvane::testing::TempDir tmp_;
    fs::path dir = tmp_.path();

    explicit Recorded(const std::string& failing = "") {
        parts.log_dir = [this]() -> Result<fs::path> { return dir / "logs"; };
        auto named = [this, failing](const std::string& name) -> FacilityFactory {
            return [this, name, failing](shell::App&) { return std::make_unique<NamedFacility>(name, trail, name == failing); };
        };
        parts.log = named("log");
        parts.shortcuts = named("global-shortcut");
        parts.notifications = named("notification");
        parts.updater = named("updater");
        parts.window_state = named("window-state");
        parts.autostart = named("autostart");
        parts.menu = named("menu");
        parts.tray = named("tray");
        parts.exclude_from_capture = [this](std::string_view label) -> Result<void> {
            trail.push_back("exclude " + std::string(label));
            return fail("unsupported");
        };
        parts.start_daemon = [this](shell::App&) { trail.push_back("daemon"); };
        parts.prune = [this](const fs::path&) { trail.push_back("prune"); };
    }
};

TEST(SetupApp, RunsItsStepsInOrderAndSkipsMissingOverlays) {
    TestApp t;
    t.host->windows = {{"main", {}}, {"hud", {}}, {"notification", {}}};  // no "pill"
    Recorded r;
    ASSERT_TRUE(setup_app_with(*t.app, r.parts));
    EXPECT_EQ(r.trail, (std::vector<std::string>{"log", "global-shortcut", "notification", "updater", "window-state",
                                                 "autostart", "menu", "tray", "exclude hud", "exclude notification", "daemon",
                                                 "prune"}));
    EXPECT_TRUE(fs::exists(r.dir / "logs" / "hud.log"));
}

TEST(SetupApp, AFacilityThatCannotRegisterEndsTheSetupBeforeTheDaemon) {
    for (const char* failing : {"global-shortcut", "updater", "autostart"}) {
        TestApp t;
        Recorded r(failing);
        auto result = setup_app_with(*t.app, r.parts);
        ASSERT_FALSE(result) << failing;
        EXPECT_EQ(result.error().full(), fmt::format("facility {}: no {} here", failing, failing));
        EXPECT_EQ(r.trail.back(), failing);
        EXPECT_EQ(std::count(r.trail.begin(), r.trail.end(), "daemon"), 0) << failing;
        EXPECT_EQ(std::count(r.trail.begin(), r.trail.end(), "prune"), 0) << failing;
    }
}

TEST(SetupApp, ALogDirectoryThatCannotBeMadeFailsTheSetup) {
    TestApp t;
    Recorded r;
    fs::create_directories(r.dir);
    { std::ofstream(r.dir / "logs") << "a file, not a folder"; }
    auto result = setup_app_with(*t.app, r.parts);
    ASSERT_FALSE(result);
    EXPECT_TRUE(r.trail.empty());
}

TEST(SetupApp, OnlyMainIsRemembered) {
    auto builder = deny_overlay_window_state(shell::facilities::WindowStateBuilder([] { return Result<fs::path>("/x"); }));
    EXPECT_EQ(builder.settings().denylist, (std::vector<std::string>{"hud", "pill", "notification"}));
    EXPECT_EQ(builder.settings().filename, ".window-state.json");
}

TEST(WebviewLog, PayloadsAreReadStrictly) {
    struct Case {
        const char* payload;
        bool read;
    };
    const Case cases[] = {
        {R"({"level":"warn","message":"m"})", true},
        {R"({"message":"m","level":"warn","extra":1})", true},
        {R"(["warn","m"])", true},
        {R"(["warn"])", false},
        {R"(["warn","m","x"])", false},
        {R"({"level":"warn"})", false},
        {R"({"level":"warn","message":5})", false},
        {R"({"level":"warn","level":"error","message":"m"})", false},
        {R"("warn m")", false},
        {"not json", false},
        {"null", false},
    };
    for (const auto& c : cases) EXPECT_EQ(read_webview_log_payload(c.payload).has_value(), c.read) << c.payload;
    const auto array = read_webview_log_payload(R"(["error","from the array"])");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->level, "error");
    EXPECT_EQ(array->message, "from the array");
}

TEST(WebviewLog, LevelsAreMatchedExactlyAndOnlyErrorAndWarnReachTheLog) {
    struct Case {
        const char* level;
        log::Level mapped;
    };
    const Case cases[] = {{"error", log::Level::Error}, {"warn", log::Level::Warn},  {"info", log::Level::Info},
                          {"debug", log::Level::Debug}, {"trace", log::Level::Debug}, {"WARN", log::Level::Debug},
                          {"Warn", log::Level::Debug},  {"", log::Level::Debug},      {" warn", log::Level::Debug}};
    for (const auto& c : cases) EXPECT_EQ(webview_log_level(c.level), c.mapped) << c.level;

    testing::LogCapture logs{log::program_filter(true)};
    for (const auto& c : cases) {
        forward_webview_log(Json{{"level", c.level}, {"message", std::string("as ") + c.level}}.dump());
    }
    forward_webview_log(R"({"level":"error"})");
    std::vector<std::string> written;
    for (const auto& rec : logs.records()) {
        EXPECT_EQ(rec.target, "webview");
        written.push_back(rec.message);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"as error", "as warn"}));
}

TEST(SecondInstance, DeepLinksAreTheLowerCaseSchemeWithTwoSlashes) {
    struct Case {
        const char* arg;
        bool link;
    };
    const Case cases[] = {{"corvane://", true},        {"corvane://auth/callback?code=1", true},
                          {"CORVANE://x", false},      {"Corvane://x", false},
                          {"corvane:/x", false},       {"corvane:x", false},
                          {" corvane://x", false},     {"--corvane://x", false},
                          {"https://corvane.example", false}};
    for (const auto& c : cases) EXPECT_EQ(is_deep_link(c.arg), c.link) << c.arg;
}

TEST(SecondInstance, MainComesForwardAndOnlyTheFirstLinkIsEmitted) {
    TestApp t;
    t.host->windows = {{"main", {}}};
    on_second_instance(*t.app, {"/usr/bin/corvane-hud", "--flag", "CORVANE://upper", "corvane://first?a=%20b",
                                "corvane://second"},
                       "/tmp");
    t.host->pump_until([&] { return !t.host->events().empty(); });
    EXPECT_EQ(t.host->brought_forward, (std::vector<std::string>{"main"}));
    ASSERT_EQ(t.host->events().size(), 1u);
    EXPECT_EQ(t.host->events()[0].event, "deep-link-received");
    EXPECT_EQ(t.host->events()[0].payload, R"("corvane://first?a=%20b")");
}

TEST(SecondInstance, ALaunchWithoutALinkOnlyBringsMainForwardAndNoMainStillEmits) {
    TestApp plain;
    plain.host->windows = {{"main", {}}};
    on_second_instance(*plain.app, {"/usr/bin/corvane-hud"}, "/");
    plain.host->pump_until([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(plain.host->brought_forward, (std::vector<std::string>{"main"}));
    EXPECT_TRUE(plain.host->events().empty());

    TestApp gone;  // "main" was destroyed
    on_second_instance(*gone.app, {"/usr/bin/corvane-hud", "corvane://x"}, "/");
    gone.host->pump_until([&] { return !gone.host->events().empty(); });
    ASSERT_EQ(gone.host->events().size(), 1u);
    EXPECT_EQ(gone.host->events()[0].payload, R"("corvane://x")");
}

}  // namespace
}  // namespace corvane::lib

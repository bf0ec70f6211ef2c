#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "audio/audio_state.hpp"
#include "lib/app_main.hpp"

namespace corvane::lib {
namespace {

namespace fs = std::filesystem;

// A host whose loop reports a fixed sequence of run events and ends.
class ScriptedHost final : public shell::Host {
public:
    explicit ScriptedHost(std::vector<shell::RunEvent> script) : script_(std::move(script)) {}
    void post_main(std::function<void()>) override {}
    void deliver_event(const std::optional<std::string>&, const std::string&, const std::string&) override {}
    int run(shell::App& app) override {
        auto state = app.state<audio::AudioState>();
        managed_state_ok = state && state->pipeline && !state->pipeline->handle && state->generation->load() == 0;
        for (auto e : script_) app.report_run_event(e);
        return 7;
    }
    void request_exit(int) override {}

    static inline bool managed_state_ok = false;

private:
    std::vector<shell::RunEvent> script_;
};

fs::path marker_path(const char* name) {
    return fs::temp_directory_path() / fmt::format("corvane-startup-{}-{}", name, ::getpid());
}

Startup test_startup(shell::HostFactory host, const fs::path& marker) {
    Startup s;
    s.crash = crash_options_from_environment(
        "https://0123456789abcdef0123456789abcdef@ingest.example.invalid/42", init_release_name());
    s.crash_transport = [](const CrashReport&, const CrashReporterOptions&) -> Result<long> { return 200L; };
    s.make_host = std::move(host);
    s.register_facilities = [](shell::Builder& b) { register_shell_facilities(b, ShellLaunch{}); };
    s.build_context = [] { return config::build_app_context(nullptr); };
    s.on_shutdown.push_back([marker] { std::ofstream(marker, std::ios::app) << "stopped\n"; });
    return s;
}

int count_lines(const fs::path& p) {
    std::ifstream f(p);
    int n = 0;
    for (std::string line; std::getline(f, line);) ++n;
    return n;
}

TEST(StartupDeathTest, ConfigurationFailureExits101WithoutShutdownSteps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto marker = marker_path("config");
    fs::remove(marker);
    auto s = test_startup([] { return Result<std::unique_ptr<shell::Host>>(fail("unused")); }, marker);
    s.build_context = []() -> config::AppContext { throw std::runtime_error("out of memory"); };
    EXPECT_EXIT(app_main(s), ::testing::ExitedWithCode(101),
                "generated application configuration panicked during its creation: out of memory");
    EXPECT_FALSE(fs::exists(marker));
}

TEST(StartupDeathTest, BuildFailureLogsAndExits1AfterShutdownSteps) {
    // Forked, not re-executed, so that the child writes the marker this process looks for.
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto marker = marker_path("build");
    fs::remove(marker);
    auto s = test_startup([] { return Result<std::unique_ptr<shell::Host>>(fail("cannot open display")); }, marker);
    EXPECT_EXIT(app_main(s), ::testing::ExitedWithCode(1),
                R"(\[ERROR\]\[corvane_hud_lib\] application error: event loop: cannot open display)");
    EXPECT_EQ(count_lines(marker), 1);
    fs::remove(marker);
}

TEST(StartupDeathTest, AnEndpointThatDoesNotParseIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto s = test_startup([] { return Result<std::unique_ptr<shell::Host>>(fail("unused")); }, marker_path("x"));
    s.crash.endpoint = "https://not-hex@ingest.example.invalid/42";
    EXPECT_DEATH((void)run_app(s), "invalid crash-report endpoint");
}

TEST(Startup, EveryExitRequestRunsTheShutdownStepsOnce) {
    const auto marker = marker_path("run");
    fs::remove(marker);
    using E = shell::RunEvent;
    auto s = test_startup(
        [] {
            return Result<std::unique_ptr<shell::Host>>(std::make_unique<ScriptedHost>(std::vector<E>{
                E::Ready, E::WindowEvent, E::WebviewEvent, E::MenuEvent, E::TrayEvent, E::Resumed,
                E::MainEventsCleared, E::ExitRequested, E::ExitRequested, E::Exit}));
        },
        marker);
    EXPECT_EQ(run_app(s), 7);  // the loop's own exit code
    EXPECT_TRUE(ScriptedHost::managed_state_ok);
    EXPECT_EQ(count_lines(marker), 2);
    fs::remove(marker);
}

TEST(Startup, ConfigurationThreadHasAnEightMebibyteStack) {
    std::size_t stack = 0;
    auto r = run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    });
    ASSERT_TRUE(r);
    EXPECT_GE(stack, 8U * 1024 * 1024);

    auto impossible = run_on_thread_with_stack(std::size_t{1} << 46, [] {});
    ASSERT_FALSE(impossible);
    EXPECT_EQ(impossible.error().message(), "unable to create thread with 8MiB stack");
}

TEST(Startup, ReleaseTextIsThePackagesNotTheApplicationVersion) {
    EXPECT_EQ(init_release_name(), "corvane-hud@0.1.0");
    EXPECT_EQ(&init_release_name(), &init_release_name());
    EXPECT_EQ(config::app_config().version, "0.2.0-64");
}

}  // namespace
}  // namespace corvane::lib

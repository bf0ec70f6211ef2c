#pragma once
// The process entry's start-up sequence and the run-event callback.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/app_config.hpp"
#include "lib/crash_reporter.hpp"
#include "shell/app.hpp"

namespace corvane::lib {

// What the shell facilities need to know about this launch.
struct ShellLaunch {
    std::vector<std::string> args;  // the command line, program path first
    std::string cwd;
    // Off for the headless program: it is driven by its caller and may run beside the windowed one.
    bool single_instance = false;
    bool register_desktop_entry = false;
    // Receives a later launch's arguments and working directory (main thread).
    std::function<void(shell::App&, std::vector<std::string>, std::string)> on_second_instance;
};

// What start-up is made of. The defaults are the program's; tests replace pieces to drive the
// failure paths.
struct Startup {
    CrashReporterOptions crash;                 // built-in endpoint and release by default
    CrashTransport crash_transport;             // libcurl by default
    shell::HostFactory make_host;               // the event loop (windows or headless)
    std::function<void(shell::Builder&)> register_facilities;  // the shell facilities, in order
    shell::SetupHook setup;                     // run once by the host when its loop is ready
    // Builds the application context; runs on its own thread with an 8 MiB stack. Throwing is
    // the failure path.
    std::function<config::AppContext()> build_context;
    // Called when the application cannot be built and on every exit request.
    std::vector<std::function<void()>> on_shutdown;
};

[[nodiscard]] Startup default_startup(shell::HostFactory make_host, ShellLaunch launch = {});

// Runs start-up and the event loop; returns the process's exit code (1: the application could
// not be built; 101: building the configuration failed).
[[nodiscard]] int run_app(Startup startup);

// The process entry: run_app, then exit with its code.
[[noreturn]] void app_main(Startup startup);

// The run-event callback: on the exit request, runs the shutdown steps; never cancels the exit.
void on_run_event(const std::vector<std::function<void()>>& on_shutdown, shell::RunEvent event);

// The shell facilities, registered in their fixed order.
void register_shell_facilities(shell::Builder& builder, const ShellLaunch& launch);

// Runs `fn` on a new thread with a stack of `stack_bytes` and waits for it. Fails when the
// thread cannot be created.
Result<void> run_on_thread_with_stack(std::size_t stack_bytes, const std::function<void()>& fn);

}  // namespace corvane::lib

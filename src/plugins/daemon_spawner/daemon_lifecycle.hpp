#pragma once
// Starting the daemon, watching it come up, and stopping it when the program exits.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>

#include "platform/child_process.hpp"
#include "plugins/daemon_spawner/daemon_binary.hpp"
#include "plugins/daemon_spawner/daemon_env.hpp"
#include "plugins/daemon_spawner/probe.hpp"

namespace corvane::shell {
class App;
}

namespace corvane::plugins::daemon_spawner {

struct SpawnerSettings {
    ProbeSettings probe;
    BinarySearch binaries;
    EnvLocations env_locations;
    std::chrono::milliseconds startup_deadline{20000};
    std::chrono::milliseconds probe_period{500};
    // How long a daemon asked to stop may take before it is killed.
    std::chrono::milliseconds stop_grace{3000};
    bool verbose = false;
};

// The program's own: the real ports, the folders of this installation, the verbose flag.
[[nodiscard]] SpawnerSettings program_spawner_settings();

// One daemon and its watchdog. The program keeps one for the whole process (spawn_daemon and
// stop_daemon below); tests make their own.
class DaemonManager {
public:
    explicit DaemonManager(SpawnerSettings settings);
    ~DaemonManager();
    DaemonManager(const DaemonManager&) = delete;
    DaemonManager& operator=(const DaemonManager&) = delete;

    // Probes, then starts the daemon unless a compatible one answers or external mode is set,
    // and starts the watchdog. Every failure is logged; the program runs on without a daemon.
    // Blocks the caller for the probe and the start.
    void spawn(shell::App& app);

    // Ends the watchdog without counting a failure and stops the daemon: SIGTERM, then SIGKILL
    // of its process group after the grace time; reaped. Harmless to call again.
    void stop();

    // After a stop that turned out not to be the end (a restart whose new process could not be
    // started): clears the stop and starts as `spawn` does.
    void resume(shell::App& app);

    [[nodiscard]] std::optional<pid_t> child_pid() const;
    // Waits for the watchdog to end on its own (tests).
    void join_watchdog();

private:
    void watch(shell::App& app);

    SpawnerSettings settings_;
    mutable std::mutex mu_;  // the child, and the decision to count a failure or emit
    std::optional<platform::ChildProcess> child_;
    bool shutting_down_ = false;
    std::condition_variable wake_;
    std::mutex watchdog_mu_;
    std::thread watchdog_;
};

// The process-wide daemon: started once by the setup hook, stopped on every exit path, and
// started again when a restart that stopped it could not start the new process.
void spawn_daemon(shell::App& app);
void stop_daemon();
void resume_daemon(shell::App& app);

}  // namespace corvane::plugins::daemon_spawner

#include "plugins/daemon_spawner/daemon_lifecycle.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/env_flags.hpp"
#include "common/saturating.hpp"
#include "common/start_switches.hpp"
#include "common/files.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "plugins/daemon_spawner/data_dir.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "plugins/daemon_spawner/log_target.hpp"
#include "plugins/daemon_spawner/private_dir.hpp"
#include "shell/app.hpp"

extern char** environ;

namespace corvane::plugins::daemon_spawner {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRepairThreshold = 2;
constexpr std::string_view kRepairNeededEvent = "daemon-repair-needed";

// "daemon.log", emptied at each start and readable by the user alone. -1 when it cannot be made.
int open_daemon_log() {
    const auto path = daemon_log_path();
    if (path.has_parent_path()) create_private_dirs(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::fchmod(fd, 0600);
    return fd;
}

// The program's environment without the switches meant for its own start alone.
std::vector<std::string> own_environment() {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
    return start_switches::without(std::move(out));
}

bool external_mode() {
    std::string value;
    return text::env_utf8("CORVANE_DAEMON_EXTERNAL", value);
}

void log_external(const DaemonProbe& r) {
    switch (r.kind) {
        case DaemonProbe::Kind::Compatible:
            log::info(kLogTarget, "daemon_spawner: external daemon healthy on port {}, skipping spawn", r.port);
            break;
        case DaemonProbe::Kind::Occupied:
            log::warn(kLogTarget, "daemon_spawner: external daemon mode set, but port {} is not compatible", r.port);
            break;
        case DaemonProbe::Kind::Unreachable:
            log::warn(kLogTarget, "daemon_spawner: external daemon mode set, but no daemon is reachable");
            break;
    }
}

}  // namespace

SpawnerSettings program_spawner_settings() {
    SpawnerSettings s;
    const auto exe = running_exe_dir();
    s.binaries.exe_dir = exe;
    s.binaries.dev_source_dir = dev_source_dir();
    s.binaries.home = home_dir();
    s.env_locations.resource_dir = resource_dir(exe);
    s.env_locations.dev_source_dir = dev_source_dir();
    s.verbose = log_verbose_enabled();
    return s;
}

DaemonManager::DaemonManager(SpawnerSettings settings) : settings_(std::move(settings)) {}

DaemonManager::~DaemonManager() { stop(); }

void DaemonManager::spawn(shell::App& app) {
    const auto r = probe_daemon(settings_.probe);
    if (external_mode()) {
        log_external(r);
        return;
    }
    if (r.kind == DaemonProbe::Kind::Compatible) {
        log::info(kLogTarget, "daemon_spawner: compatible daemon already running on port {}", r.port);
        return;
    }
    if (r.kind == DaemonProbe::Kind::Occupied) {
        log::warn(kLogTarget, "daemon_spawner: port {} is occupied but did not pass health check", r.port);
    }
    {
        std::lock_guard lock(mu_);
        // One daemon per process: a second start would leave the first one running untracked.
        if (child_ || shutting_down_) return;
    }
    const auto binary = find_daemon_binary(settings_.binaries);
    if (!binary) {
        log::warn(kLogTarget, "daemon_spawner: corvane-daemon binary not found — triple: {}", kTargetTriple);
        return;
    }
    log::info(kLogTarget, "daemon_spawner: starting daemon from {}", binary->string());

    const int log_fd = open_daemon_log();
    platform::SpawnSpec spec;
    spec.program = *binary;
    spec.env = apply_env_overrides(own_environment(), build_daemon_env(settings_.env_locations, *binary, settings_.verbose));
    spec.stdout_fd = log_fd;
    spec.stderr_fd = log_fd;
    auto child = platform::ChildProcess::spawn(spec);
    if (log_fd >= 0) ::close(log_fd);
    if (!child) {
        log::error(kLogTarget, "daemon_spawner: failed to spawn daemon: {}", child.error().message());
        return;
    }
    log::info(kLogTarget, "daemon_spawner: daemon started (pid {})", child->pid());
    {
        std::lock_guard lock(mu_);
        child_ = std::move(*child);
    }
    std::lock_guard lock(watchdog_mu_);
    if (watchdog_.joinable()) watchdog_.join();  // one of an earlier start, ended by a stop
    watchdog_ = std::thread([this, &app] { watch(app); });
    pthread_setname_np(watchdog_.native_handle(), "daemon-watchdog");
}

void DaemonManager::watch(shell::App& app) {
    const auto deadline = Clock::now() + settings_.startup_deadline;
    for (;;) {
        {
            std::lock_guard lock(mu_);
            if (shutting_down_) return;
        }
        if (probe_daemon(settings_.probe).kind == DaemonProbe::Kind::Compatible) {
            write_daemon_health(0);
            return;
        }
        bool exited = false;
        {
            std::lock_guard lock(mu_);
            if (child_) {
                auto gone = child_->has_exited();
                exited = gone && *gone;
            }
        }
        if (exited || Clock::now() >= deadline) break;
        std::unique_lock lock(mu_);
        if (wake_.wait_for(lock, settings_.probe_period, [this] { return shutting_down_; })) return;
    }
    // Counted and told under the lock, so that a stop that has begun sees no late event.
    std::lock_guard lock(mu_);
    if (shutting_down_) return;
    // A count at its maximum stays there: a wrap to 0 would stop asking for the repair.
    const auto n = saturating_add(read_daemon_health(), std::uint32_t{1});
    write_daemon_health(n);
    log::warn(kLogTarget, "daemon_spawner: daemon failed to become healthy (attempt {})", n);
    if (n >= kRepairThreshold) app.emit(kRepairNeededEvent, Json(n));
}

void DaemonManager::stop() {
    {
        std::lock_guard lock(mu_);
        shutting_down_ = true;
        if (child_) {
            log::info(kLogTarget, "daemon_spawner: stopping daemon (pid {})", child_->pid());
            child_->stop(settings_.stop_grace);
            child_.reset();
        }
    }
    wake_.notify_all();
    std::lock_guard lock(watchdog_mu_);
    if (watchdog_.joinable() && watchdog_.get_id() != std::this_thread::get_id()) watchdog_.join();
}

void DaemonManager::resume(shell::App& app) {
    {
        std::lock_guard lock(mu_);
        shutting_down_ = false;
    }
    join_watchdog();
    spawn(app);
}

std::optional<pid_t> DaemonManager::child_pid() const {
    std::lock_guard lock(mu_);
    if (!child_) return std::nullopt;
    return child_->pid();
}

void DaemonManager::join_watchdog() {
    std::lock_guard lock(watchdog_mu_);
    if (watchdog_.joinable()) watchdog_.join();
}

namespace {

// Made on first use and never destroyed: the exit path may run during static destruction.
DaemonManager& program_daemon() {
    static auto* manager = new DaemonManager(program_spawner_settings());
    return *manager;
}

}  // namespace

void spawn_daemon(shell::App& app) { program_daemon().spawn(app); }

void stop_daemon() { program_daemon().stop(); }

void resume_daemon(shell::App& app) { program_daemon().resume(app); }

}  // namespace corvane::plugins::daemon_spawner

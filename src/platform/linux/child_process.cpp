#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "common/files.hpp"

namespace corvane::platform {
namespace {

int pidfd_open(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

int pidfd_signal(int pidfd, int sig) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0U)); }

class FileActions {
public:
    FileActions() { ok_ = ::posix_spawn_file_actions_init(&fa_) == 0; }
    ~FileActions() {
        if (ok_) ::posix_spawn_file_actions_destroy(&fa_);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &fa_; }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    posix_spawn_file_actions_t fa_{};
    bool ok_ = false;
};

class SpawnAttr {
public:
    SpawnAttr() { ok_ = ::posix_spawnattr_init(&attr_) == 0; }
    ~SpawnAttr() {
        if (ok_) ::posix_spawnattr_destroy(&attr_);
    }
    SpawnAttr(const SpawnAttr&) = delete;
    SpawnAttr& operator=(const SpawnAttr&) = delete;
    posix_spawnattr_t* get() { return &attr_; }
    [[nodiscard]] bool ok() const { return ok_; }

private:
    posix_spawnattr_t attr_{};
    bool ok_ = false;
};

int stream_action(posix_spawn_file_actions_t* fa, int from, int to) {
    if (from < 0) return ::posix_spawn_file_actions_addopen(fa, to, "/dev/null", O_WRONLY, 0);
    return ::posix_spawn_file_actions_adddup2(fa, from, to);
}

}  // namespace

Result<ChildProcess> ChildProcess::spawn(const SpawnSpec& spec) {
    FileActions fa;
    SpawnAttr attr;
    if (!fa.ok() || !attr.ok()) return fail(files::os_error_text(ENOMEM));
    int rc = ::posix_spawn_file_actions_addopen(fa.get(), 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = stream_action(fa.get(), spec.stdout_fd, 1);
    if (rc == 0) rc = stream_action(fa.get(), spec.stderr_fd, 2);
    // Sockets, the instance lock, log files: none of it is the daemon's business.
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(fa.get(), 3);
    // A session of its own: no controlling terminal, and a process group we can end as a whole.
    if (rc == 0) rc = ::posix_spawnattr_setflags(attr.get(), POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(attr.get(), &all);
    if (rc != 0) return fail(files::os_error_text(rc));

    std::vector<char*> envp;
    envp.reserve(spec.env.size() + 1);
    for (const auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string program = spec.program.string();
    char* argv[] = {program.data(), nullptr};

    pid_t pid = -1;
    rc = ::posix_spawn(&pid, program.c_str(), fa.get(), attr.get(), argv, envp.data());
    if (rc != 0) return fail(files::os_error_text(rc));
    const int pidfd = pidfd_open(pid);
    if (pidfd < 0) {
        // Without the handle we could not stop it safely later: do not leave it behind.
        const int e = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return fail(files::os_error_text(e));
    }
    ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return ChildProcess(pid, pidfd);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::exchange(other.pidfd_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        if (pidfd_ >= 0) ::close(pidfd_);
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

Result<bool> ChildProcess::has_exited() const {
    if (pidfd_ < 0) return fail("no child process");
    siginfo_t info{};
    if (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return fail(files::os_error_text(errno));
    }
    return info.si_pid != 0;
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pidfd_ < 0) return;
    (void)pidfd_signal(pidfd_, SIGTERM);
    pollfd p{pidfd_, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc < 0 && errno == EINTR) continue;
        break;
    }
    // The leader is not reaped yet, so its group id still names its own group: whatever it
    // left running goes with it.
    ::kill(-pid_, SIGKILL);
    (void)pidfd_signal(pidfd_, SIGKILL);
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd_), &info, WEXITED) != 0 && errno == EINTR) {
    }
    ::close(pidfd_);
    pidfd_ = -1;
}

}  // namespace corvane::platform

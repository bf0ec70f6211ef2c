#pragma once
// A child program started in a session of its own (no controlling terminal), with nothing of
// ours inherited but the three standard streams, held through a pidfd so that its process id
// cannot be reused while we look at it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform {

struct SpawnSpec {
    std::filesystem::path program;  // run with no arguments but its own path
    std::vector<std::string> env;   // "NAME=value" entries, the whole environment
    int stdout_fd = -1;             // -1: /dev/null
    int stderr_fd = -1;             // -1: /dev/null
};

class ChildProcess {
public:
    // Standard input is /dev/null; every other descriptor of ours is closed in the child.
    [[nodiscard]] static Result<ChildProcess> spawn(const SpawnSpec& spec);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Lets go of the handle; a child still running goes on running.
    ~ChildProcess();

    [[nodiscard]] pid_t pid() const { return pid_; }

    // Whether it has exited, asked without waiting and without reaping it.
    [[nodiscard]] Result<bool> has_exited() const;

    // SIGTERM, up to `grace` for it to end, then SIGKILL to its whole process group; reaped in
    // every case, so this returns within about `grace`.
    void stop(std::chrono::milliseconds grace);

private:
    ChildProcess(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

}  // namespace corvane::platform

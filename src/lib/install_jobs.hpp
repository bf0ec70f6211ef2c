#pragma once
// Repairs run on threads of their own: a download takes minutes at worst and must not hold a
// worker of the runtime. The exit cancels their transfers and waits for them a bounded time;
// from then on no job's completion runs, since the runtime it would reach is about to go.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "common/error.hpp"

namespace corvane::lib {

// How long the exit waits for a repair whose transfer it cancelled (an installation under way
// finishes its renames).
inline constexpr std::chrono::seconds kInstallExitWait{10};

class InstallJobs {
public:
    using Done = std::function<void(Result<void>)>;

    // Runs `job` on a thread of its own and hands its result to `done` there, unless the exit
    // came first. After the exit, `done` gets a refusal at once.
    void run(std::function<Result<void>()> job, Done done);

    // The exit: cancels every transfer, waits up to `limit` for the jobs to end, and from then on
    // calls no `done`.
    void close(std::chrono::milliseconds limit);

private:
    struct Shared {
        std::mutex mu;
        std::condition_variable cv;
        int running = 0;
        bool closed = false;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace corvane::lib

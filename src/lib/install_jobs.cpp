#include "lib/install_jobs.hpp"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "plugins/daemon_spawner/https_fetch.hpp"

namespace corvane::lib {

void InstallJobs::run(std::function<Result<void>()> job, Done done) {
    {
        std::lock_guard lock(shared_->mu);
        if (!shared_->closed) ++shared_->running;
        if (shared_->closed) {
            done(fail("the program is exiting"));
            return;
        }
    }
    // The HTTP client is set up before the first such thread, so that its exit handler runs
    // after every one of them is gone.
    plugins::daemon_spawner::init_https_fetch();
    try {
        std::thread thread([shared = shared_, job = std::move(job), done = std::move(done)]() mutable {
            auto result = job();
            std::lock_guard lock(shared->mu);
            --shared->running;
            if (shared->closed) {
                // Never destroyed: what it holds would reach the runtime, which the exit ends.
                (void)new Done(std::move(done));
            } else {
                done(std::move(result));
            }
            shared->cv.notify_all();
        });
        pthread_setname_np(thread.native_handle(), "repair");
        thread.detach();
    } catch (const std::system_error& e) {
        {
            std::lock_guard lock(shared_->mu);
            --shared_->running;
            shared_->cv.notify_all();
        }
        done(fail("cannot start the repair: {}", e.what()));
    }
}

void InstallJobs::close(std::chrono::milliseconds limit) {
    plugins::daemon_spawner::cancel_transfers();
    std::unique_lock lock(shared_->mu);
    shared_->cv.wait_for(lock, limit, [this] { return shared_->running == 0; });
    shared_->closed = true;
}

}  // namespace corvane::lib

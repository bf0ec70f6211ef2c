#include "audio/session/capture_runtime.hpp"

#include <pthread.h>

#include "audio/log_targets.hpp"
#include "common/log.hpp"

namespace corvane::audio {

CaptureRuntime::CaptureRuntime(bool audio_priority) : audio_priority_(audio_priority) {}

boost::asio::any_io_executor CaptureRuntime::executor() {
    std::lock_guard lock(start_mu_);
    if (!thread_.joinable()) {
        work_.emplace(context_->get_executor());
        // The thread owns the context with us: when the last owner lets go on this very thread,
        // the context outlives the handler that let go.
        thread_ = std::thread([context = context_, granted = granted_, audio = audio_priority_] {
            pthread_setname_np(pthread_self(), kThreadName);
            if (audio) {
                const ThreadPriority got = raise_audio_thread_priority();
                log::info(kAudioTarget, "capture thread scheduling: {}", thread_priority_name(got));
                std::lock_guard held(granted->mu);
                granted->priority = got;
            }
            context->run();
        });
    }
    return context_->get_executor();
}

std::optional<ThreadPriority> CaptureRuntime::priority() const {
    std::lock_guard lock(granted_->mu);
    return granted_->priority;
}

CaptureRuntime::~CaptureRuntime() {
    work_.reset();
    context_->stop();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

}  // namespace corvane::audio

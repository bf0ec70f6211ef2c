#include "audio/capture/capture_thread.hpp"

#include <pthread.h>

#include "audio/log_targets.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "common/thread_priority.hpp"

namespace corvane::audio {

std::string short_session_id(std::string_view id) { return std::string(text::utf8_prefix(id, 8)); }

std::string os_thread_name(std::string_view name) { return std::string(text::utf8_prefix(name, 15)); }

Result<CaptureThread> CaptureThread::spawn(std::string name, std::function<void(StopReceiver)> body,
                                           bool audio_priority) {
    auto [tx, rx] = make_stop_signal();
    std::thread t;
    try {
        t = std::thread([name, body = std::move(body), rx = std::move(rx), audio_priority]() mutable {
            pthread_setname_np(pthread_self(), os_thread_name(name).c_str());
            if (audio_priority) {
                log::debug(kAudioTarget, "thread {} scheduling: {}", name,
                           thread_priority_name(raise_audio_thread_priority()));
            }
            try {
                body(std::move(rx));
            } catch (const std::exception& e) {
                log::error(kAudioTarget, "capture thread {} ended with an exception: {}", name, e.what());
            } catch (...) {
                log::error(kAudioTarget, "capture thread {} ended with an exception", name);
            }
        });
    } catch (const std::system_error& e) {
        return std::unexpected(Error(e.what()));
    }
    log::debug(kAudioTarget, "started thread {}", name);
    return CaptureThread(std::move(tx), std::move(t));
}

CaptureThread::~CaptureThread() {
    if (thread_.joinable()) stop_and_join();
}

void CaptureThread::stop_and_join() {
    if (stop_) stop_->send();
    if (thread_.joinable()) thread_.join();
    stop_.reset();
}

}  // namespace corvane::audio

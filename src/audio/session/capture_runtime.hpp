#pragma once
// The thread every capture session runs on: its loop, connection, reader and timers, on one
// strand of an io_context of its own. The program's shared runtime is a pool: there a frame's
// work hops between workers, and each hop is a wake-up that costs more than the work it hands
// on (most of all on a virtual machine, where every switch traps). One thread of its own also
// means no other task of the program can hold a frame back from its beat, and it can ask for
// audio scheduling without raising the whole pool.
//
// The thread starts at the first `executor()` call. Destroying the runtime stops it: what is
// still queued is dropped, and the thread is joined, or left to finish by itself when the last
// owner lets go on the thread itself.

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "common/thread_priority.hpp"

namespace corvane::audio {

class CaptureRuntime {
public:
    // With `audio_priority`, the thread asks for audio scheduling when it starts.
    explicit CaptureRuntime(bool audio_priority = false);
    ~CaptureRuntime();
    CaptureRuntime(const CaptureRuntime&) = delete;
    CaptureRuntime& operator=(const CaptureRuntime&) = delete;

    [[nodiscard]] boost::asio::any_io_executor executor();
    // What the thread got when it asked (nothing until it has started and asked).
    [[nodiscard]] std::optional<ThreadPriority> priority() const;

    static constexpr const char* kThreadName = "corvane-capture";

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
    bool audio_priority_;
    std::shared_ptr<boost::asio::io_context> context_ = std::make_shared<boost::asio::io_context>(1);
    std::optional<WorkGuard> work_;
    std::thread thread_;
    std::mutex start_mu_;
    // Written by the thread, which may outlive this object.
    struct Granted {
        std::mutex mu;
        std::optional<ThreadPriority> priority;
    };
    std::shared_ptr<Granted> granted_ = std::make_shared<Granted>();
};

}  // namespace corvane::audio

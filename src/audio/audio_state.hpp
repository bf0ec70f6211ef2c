#pragma once
// The managed state of the capture commands: the running capture's handle and the count of
// captures started so far.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/system/error_code.hpp>

#include "common/channel.hpp"
#include "common/json.hpp"

namespace corvane::audio {

using StopSignal = void(boost::system::error_code);
using ControlMessage = void(boost::system::error_code, Json);

// The running capture: the only senders of its stop and control channels (both of capacity 1;
// dropping the handle closes them) and its generation.
struct PipelineHandle {
    Sender<StopSignal> stop_tx;
    Sender<ControlMessage> control_tx;
    std::uint64_t generation = 0;
};

class ConnectAttempt;

struct PipelineSlot {
    std::mutex mu;  // held only for take, store, copy and compare, never across a wait
    std::optional<PipelineHandle> handle;
    // The `audio_start` still on its way to storing its handle: a stop or a later start calls
    // its connection off.
    std::shared_ptr<ConnectAttempt> connecting;
    // Counts starts, stops and the exit's end of capture. A start keeps the count it made and
    // stores its handle only if nothing came after it, checked under this lock: a stop in any
    // step of a start, however the connection attempt fared, leaves no capture behind.
    std::uint64_t requests = 0;
};

// How many pipeline tasks have not yet reported their end, so that the exit can wait for them.
class RunningCaptures {
public:
    void begin() {
        std::lock_guard lock(mu_);
        ++count_;
    }
    void end() {
        {
            std::lock_guard lock(mu_);
            --count_;
        }
        cv_.notify_all();
    }
    // True when none is left within `limit`.
    bool wait_none(std::chrono::milliseconds limit) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, limit, [this] { return count_ == 0; });
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::size_t count_ = 0;
};

struct AudioState {
    std::shared_ptr<PipelineSlot> pipeline = std::make_shared<PipelineSlot>();
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::shared_ptr<RunningCaptures> running = std::make_shared<RunningCaptures>();
};

}  // namespace corvane::audio

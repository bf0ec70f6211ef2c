#pragma once
// The managed state of the capture commands: the running capture's handle and the count of
// captures started so far.

#include <atomic>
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

struct PipelineSlot {
    std::mutex mu;  // held only for take, store, copy and compare, never across a wait
    std::optional<PipelineHandle> handle;
};

struct AudioState {
    std::shared_ptr<PipelineSlot> pipeline = std::make_shared<PipelineSlot>();
    std::shared_ptr<std::atomic<std::uint64_t>> generation = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace corvane::audio

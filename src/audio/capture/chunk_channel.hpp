#pragma once
// The bounded channels (capacity 64) that carry 16 kHz mono chunks from the capture threads to
// the session loop. Capture threads are plain threads: they send with a blocking send.

#include <vector>

#include <boost/system/error_code.hpp>

#include "common/channel.hpp"
#include "common/stop_signal.hpp"

namespace corvane::audio {

using ChunkSignature = void(boost::system::error_code, std::vector<float>);
using ChunkChannel = AsyncChannel<ChunkSignature>;
using ChunkSender = Sender<ChunkSignature>;

inline constexpr std::size_t kChunkChannelCapacity = 64;

// Waits for room and queues `chunk`. Returns false when the channel is closed, or when `stop`
// fires first: the send completes on the channel's executor, and a runtime that is shutting
// down may never complete it. A send given up on stays queued until the channel goes.
bool blocking_send(const ChunkSender& sender, std::vector<float> chunk, const StopReceiver& stop);

// The chunks of one device buffer, one blocking send each, stopping at the first that fails.
// A buffer is resampled whole before any of its chunks goes: they then reach the channel
// microseconds apart and the session loop takes them in one wake-up, not one each.
bool blocking_send_all(const ChunkSender& sender, std::vector<std::vector<float>> chunks, const StopReceiver& stop);

}  // namespace corvane::audio

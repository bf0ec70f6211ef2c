#include "audio/capture/chunk_channel.hpp"

#include <chrono>
#include <future>
#include <memory>

namespace corvane::audio {
namespace {
constexpr std::chrono::milliseconds kStopPoll{50};
}

bool blocking_send(const ChunkSender& sender, std::vector<float> chunk, const StopReceiver& stop) {
    auto* ch = sender.channel();
    if (ch == nullptr || !ch->is_open()) return false;
    // With room in the channel the chunk goes in at once: no completion to wait for on the
    // channel's executor, so no round trip through the runtime per chunk.
    const auto samples = static_cast<std::int64_t>(chunk.size());
    Demand* demand = sender.demand();
    if (ch->try_send(boost::system::error_code{}, std::move(chunk))) {
        if (demand != nullptr) demand->sent(samples);
        return true;
    }
    // A full channel: the receiver takes what it holds whatever it was waiting for.
    if (demand != nullptr) demand->ring();
    // A plain completion handler and a promise: asio's use_future token loses messages on
    // these channels (Boost 1.81). The promise is shared: the handler may outlive this call.
    auto sent = std::make_shared<std::promise<boost::system::error_code>>();
    auto done = sent->get_future();
    ch->async_send(boost::system::error_code{}, std::move(chunk),
                   [sent](boost::system::error_code ec) { sent->set_value(ec); });
    while (done.wait_for(kStopPoll) != std::future_status::ready) {
        if (stop.stopped()) return false;
    }
    return !done.get();  // an error: closed while waiting
}

bool blocking_send_all(const ChunkSender& sender, std::vector<std::vector<float>> chunks, const StopReceiver& stop) {
    for (auto& chunk : chunks) {
        if (!blocking_send(sender, std::move(chunk), stop)) return false;
    }
    return true;
}

}  // namespace corvane::audio

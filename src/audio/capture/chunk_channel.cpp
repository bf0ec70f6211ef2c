#include "audio/capture/chunk_channel.hpp"

#include <future>


namespace corvane::audio {

bool blocking_send(const ChunkSender& sender, std::vector<float> chunk) {
    auto* ch = sender.channel();
    if (ch == nullptr || !ch->is_open()) return false;
    // A plain completion handler and a promise: asio's use_future token loses messages on
    // these channels (Boost 1.81).
    std::promise<boost::system::error_code> sent;
    auto done = sent.get_future();
    ch->async_send(boost::system::error_code{}, std::move(chunk),
                   [&sent](boost::system::error_code ec) { sent.set_value(ec); });
    return !done.get();  // an error: closed while waiting
}

}  // namespace corvane::audio

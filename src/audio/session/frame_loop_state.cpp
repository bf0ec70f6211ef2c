#include "audio/session/frame_loop_state.hpp"

namespace corvane::audio {
namespace {

std::vector<float> take_front(std::vector<float>& buffer) {
    const auto n = static_cast<std::ptrdiff_t>(kFrameSamples);
    std::vector<float> frame(buffer.begin(), buffer.begin() + n);
    buffer.erase(buffer.begin(), buffer.begin() + n);
    return frame;
}

}  // namespace

void append_loopback(std::vector<float>& buffer, const std::vector<float>& chunk) {
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    if (buffer.size() > kLoopbackBufferMax) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - kLoopbackBufferMax));
    }
}

FrameInput take_frame(FrameBuffers& buffers) {
    FrameInput in;
    in.mic = take_front(buffers.mic);
    if (buffers.loopback.size() >= kFrameSamples) in.loopback = take_front(buffers.loopback);
    return in;
}

}  // namespace corvane::audio

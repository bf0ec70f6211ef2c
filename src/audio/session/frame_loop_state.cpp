#include "audio/session/frame_loop_state.hpp"

#include <algorithm>
#include <deque>

namespace corvane::audio {

void SampleQueue::append(std::span<const float> more) {
    if (start_ > 0 && start_ >= data_.size() / 2) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    data_.insert(data_.end(), more.begin(), more.end());
}

void SampleQueue::drop_front(std::size_t n) {
    start_ += std::min(n, size());
    if (start_ == data_.size()) {
        data_.clear();
        start_ = 0;
    }
}

std::vector<float> SampleQueue::take_front(std::size_t n) {
    const auto first = samples().first(std::min(n, size()));
    std::vector<float> out(first.begin(), first.end());
    drop_front(out.size());
    return out;
}

void append_loopback(SampleQueue& buffer, std::span<const float> chunk) {
    buffer.append(chunk);
    if (buffer.size() > kLoopbackBufferMax) buffer.drop_front(buffer.size() - kLoopbackBufferMax);
}

namespace {
std::int64_t held_samples(const std::deque<std::vector<float>>& held) {
    std::size_t n = 0;
    for (const auto& chunk : held) n += chunk.size();
    return static_cast<std::int64_t>(n);
}
}  // namespace

void wake_for_frames(FrameLoopState& st) {
    st.sources.mic.wake_when([&mic = st.buffers.mic](const std::deque<std::vector<float>>& held) {
        return static_cast<std::int64_t>(kFrameSamples) - static_cast<std::int64_t>(mic.size()) - held_samples(held);
    });
    if (st.sources.loopback) {
        st.sources.loopback->wake_when([](const std::deque<std::vector<float>>& held) {
            return static_cast<std::int64_t>(kLoopbackWakeSamples) - held_samples(held);
        });
    }
}

FrameInput take_frame(FrameBuffers& buffers) {
    FrameInput in;
    in.mic = buffers.mic.take_front(kFrameSamples);
    if (buffers.loopback.size() >= kFrameSamples) in.loopback = buffers.loopback.take_front(kFrameSamples);
    return in;
}

}  // namespace corvane::audio

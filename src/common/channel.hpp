#pragma once
// Bounded async channels with sending ends that close the channel when the last copy goes, the
// way the capture's stop and control channels must behave.

#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

namespace corvane {

template <class Signature>
using AsyncChannel = boost::asio::experimental::concurrent_channel<Signature>;

template <class Signature>
class Sender {
public:
    Sender() = default;
    explicit Sender(std::shared_ptr<AsyncChannel<Signature>> channel)
        : core_(std::make_shared<Core>(std::move(channel))) {}

    [[nodiscard]] AsyncChannel<Signature>* channel() const { return core_ ? core_->channel.get() : nullptr; }
    [[nodiscard]] explicit operator bool() const { return core_ != nullptr; }

private:
    struct Core {
        explicit Core(std::shared_ptr<AsyncChannel<Signature>> c) : channel(std::move(c)) {}
        ~Core() { channel->close(); }
        Core(const Core&) = delete;
        Core& operator=(const Core&) = delete;
        std::shared_ptr<AsyncChannel<Signature>> channel;
    };
    std::shared_ptr<Core> core_;
};

// A channel of `capacity` on `executor`: its sending end and the channel itself (to receive).
template <class Signature>
std::pair<Sender<Signature>, std::shared_ptr<AsyncChannel<Signature>>> make_channel(
    const boost::asio::any_io_executor& executor, std::size_t capacity) {
    auto ch = std::make_shared<AsyncChannel<Signature>>(executor, capacity);
    return {Sender<Signature>(ch), ch};
}

}  // namespace corvane

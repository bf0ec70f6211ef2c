#include "platform/fake/fake_audio_host.hpp"

namespace corvane::platform::fake {
namespace {

class FakeStream final : public InputStream {
public:
    explicit FakeStream(std::shared_ptr<FakeDevice::State> s, std::optional<Error> play_error)
        : s_(std::move(s)), play_error_(std::move(play_error)) {}
    ~FakeStream() override {
        InputDataCallback data;
        StreamErrorCallback error;
        {
            std::lock_guard lock(s_->mu);
            s_->live = false;
            s_->playing = false;
            data = std::move(s_->on_data);
            error = std::move(s_->on_error);
        }
        s_->cv.notify_all();
        // The callbacks (and what they own) go here, outside the lock.
    }
    FakeStream(const FakeStream&) = delete;
    FakeStream& operator=(const FakeStream&) = delete;

    Result<void> play() override {
        if (play_error_) return std::unexpected(*play_error_);
        {
            std::lock_guard lock(s_->mu);
            s_->playing = true;
        }
        s_->cv.notify_all();
        return {};
    }

private:
    std::shared_ptr<FakeDevice::State> s_;
    std::optional<Error> play_error_;
};

}  // namespace

FakeDevice::FakeDevice(Direction direction, std::string name, StreamFormat format)
    : name_result(std::move(name)), formats(std::vector<StreamFormat>{format}), default_format(format),
      direction_(direction) {}

Result<std::unique_ptr<InputStream>> FakeDevice::build_input_stream(const StreamConfig& config,
                                                                    InputDataCallback on_data,
                                                                    StreamErrorCallback on_error) {
    if (build_error) return std::unexpected(*build_error);
    {
        std::lock_guard lock(state_->mu);
        state_->callback_type = on_data.index() == 0 ? SampleType::F32
                                : on_data.index() == 1 ? SampleType::I16
                                                       : SampleType::U16;
        state_->on_data = std::move(on_data);
        state_->on_error = std::move(on_error);
        state_->live = true;
        state_->playing = false;
        state_->config = config;
        ++state_->built;
    }
    return std::unique_ptr<InputStream>(std::make_unique<FakeStream>(state_, play_error));
}

template <class T>
bool FakeDevice::push_typed(std::span<const T> buffer) {
    std::lock_guard lock(state_->mu);
    if (!state_->live || !state_->playing) return false;
    auto* fn = std::get_if<std::function<void(std::span<const T>)>>(&state_->on_data);
    if (fn == nullptr || !*fn) return false;
    (*fn)(buffer);
    return true;
}

bool FakeDevice::push(std::span<const float> buffer) { return push_typed(buffer); }
bool FakeDevice::push(std::span<const std::int16_t> buffer) { return push_typed(buffer); }
bool FakeDevice::push(std::span<const std::uint16_t> buffer) { return push_typed(buffer); }

bool FakeDevice::report_error(const Error& error) {
    std::lock_guard lock(state_->mu);
    if (!state_->live || !state_->on_error) return false;
    state_->on_error(error);
    return true;
}

bool FakeDevice::wait_until_playing(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_for(lock, timeout, [this] { return state_->playing; });
}

bool FakeDevice::wait_until_released(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mu);
    return state_->cv.wait_for(lock, timeout, [this] { return state_->built > 0 && !state_->live; });
}

int FakeDevice::streams_built() const {
    std::lock_guard lock(state_->mu);
    return state_->built;
}

bool FakeDevice::playing() const {
    std::lock_guard lock(state_->mu);
    return state_->playing;
}

std::optional<StreamConfig> FakeDevice::last_config() const {
    std::lock_guard lock(state_->mu);
    return state_->config;
}

std::optional<SampleType> FakeDevice::last_callback_type() const {
    std::lock_guard lock(state_->mu);
    return state_->callback_type;
}

Result<std::vector<DevicePtr>> FakeAudioHost::devices() {
    if (list_error) return std::unexpected(*list_error);
    return device_list;
}

}  // namespace corvane::platform::fake

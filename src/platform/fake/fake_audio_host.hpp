#pragma once
// A scripted audio device layer for tests: devices with chosen names, formats and failures, and
// capture streams the test feeds buffers into.

#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/audio_device.hpp"

namespace corvane::platform::fake {

class FakeDevice final : public AudioDevice {
public:
    FakeDevice(Direction direction, std::string name, StreamFormat format);

    // Scripting (before use).
    Result<std::string> name_result;
    Result<std::vector<StreamFormat>> formats;
    Result<StreamFormat> default_format;
    std::optional<Error> build_error;
    std::optional<Error> play_error;

    Direction direction() const override { return direction_; }
    Result<std::string> name() const override { return name_result; }
    Result<std::vector<StreamFormat>> supported_formats() const override { return formats; }
    Result<StreamFormat> default_input_format() const override { return default_format; }
    Result<std::unique_ptr<InputStream>> build_input_stream(const StreamConfig& config, InputDataCallback on_data,
                                                            StreamErrorCallback on_error) override;

    // Feeding the stream, as the layer's thread would. False when no stream is playing.
    bool push(std::span<const float> buffer);
    bool push(std::span<const std::int16_t> buffer);
    bool push(std::span<const std::uint16_t> buffer);
    bool report_error(const Error& error);

    // Observing.
    bool wait_until_playing(std::chrono::milliseconds timeout);
    bool wait_until_released(std::chrono::milliseconds timeout);
    [[nodiscard]] int streams_built() const;
    [[nodiscard]] bool playing() const;
    [[nodiscard]] std::optional<StreamConfig> last_config() const;
    // The sample type of the last stream's callback.
    [[nodiscard]] std::optional<SampleType> last_callback_type() const;

    struct State {
        mutable std::mutex mu;
        std::condition_variable cv;
        InputDataCallback on_data;
        StreamErrorCallback on_error;
        bool live = false;
        bool playing = false;
        int built = 0;
        std::optional<StreamConfig> config;
        std::optional<SampleType> callback_type;
    };

private:
    template <class T>
    bool push_typed(std::span<const T> buffer);

    Direction direction_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class FakeAudioHost final : public AudioHost {
public:
    std::vector<DevicePtr> device_list;
    std::optional<Error> list_error;
    DevicePtr default_input;

    Result<std::vector<DevicePtr>> devices() override;
    DevicePtr default_input_device() override { return default_input; }
};

}  // namespace corvane::platform::fake

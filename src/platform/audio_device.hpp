#pragma once
// The audio device layer: the system's capture and playback devices, their formats, and capture
// streams that hand each device buffer to a callback on the layer's own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform {

enum class SampleType : std::uint8_t { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

// The type's short name as the layer prints it: "i16", "u16", "f32", ...
[[nodiscard]] std::string_view sample_type_name(SampleType type);

enum class Direction : std::uint8_t { Capture, Playback };

struct StreamFormat {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    SampleType sample_type = SampleType::F32;
    friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

// What a capture stream is opened with; the buffer size is always the device's default.
struct StreamConfig {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
};

// One callback per accepted sample type; each receives one interleaved device buffer. The
// alternative chosen is the sample type the stream delivers.
using InputDataCallback = std::variant<std::function<void(std::span<const float>)>,
                                       std::function<void(std::span<const std::int16_t>)>,
                                       std::function<void(std::span<const std::uint16_t>)>>;
using StreamErrorCallback = std::function<void(const Error&)>;

// A capture stream. Built stopped; destroying it stops capture, after which no callback runs.
class InputStream {
public:
    virtual ~InputStream() = default;
    [[nodiscard]] virtual Result<void> play() = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    [[nodiscard]] virtual Direction direction() const = 0;
    // The friendly name users see and choose by.
    [[nodiscard]] virtual Result<std::string> name() const = 0;
    // The formats the device supports in its direction; empty when it supports none.
    [[nodiscard]] virtual Result<std::vector<StreamFormat>> supported_formats() const = 0;
    [[nodiscard]] virtual Result<StreamFormat> default_input_format() const = 0;
    [[nodiscard]] virtual Result<std::unique_ptr<InputStream>> build_input_stream(
        const StreamConfig& config, InputDataCallback on_data, StreamErrorCallback on_error) = 0;
};

using DevicePtr = std::shared_ptr<AudioDevice>;

class AudioHost {
public:
    virtual ~AudioHost() = default;
    // Every active device, capture and playback together, in the system's order.
    [[nodiscard]] virtual Result<std::vector<DevicePtr>> devices() = 0;
    // The system's default capture device; none when there is none (or no sound server).
    [[nodiscard]] virtual DevicePtr default_input_device() = 0;
};

// The capture devices among `host.devices()`, in that order: those of the capture direction
// that support at least one format (a device whose formats cannot be queried is left out).
[[nodiscard]] Result<std::vector<DevicePtr>> input_devices(AudioHost& host);
[[nodiscard]] Result<std::vector<DevicePtr>> output_devices(AudioHost& host);

}  // namespace corvane::platform

#pragma once
// The audio device layer on PulseAudio: sinks are the playback devices, sources other than sink
// monitors the capture devices, each named by its description, the server's default of each
// direction first.

#include <pulse/sample.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_device.hpp"
#include "platform/linux/pulse_connection.hpp"
#include "platform/linux/pulse_device_watch.hpp"

namespace corvane::platform::pulse {

// Bounds every query, connecting included: the device lists are asked for on the main thread,
// which a server that accepts and then says nothing must not hold for long.
inline constexpr std::chrono::milliseconds kDeviceQueryTimeout = kServerReplyBound;

class PulseAudioHost final : public AudioHost {
public:
    explicit PulseAudioHost(std::chrono::milliseconds timeout = kDeviceQueryTimeout) : timeout_(timeout) {}
    [[nodiscard]] Result<std::vector<DevicePtr>> devices() override;
    [[nodiscard]] DevicePtr default_input_device() override;

private:
    // The devices as the server has them now. The watch behind it is kept between calls: making
    // one costs a connection and a full reading of the server's devices, many times what a
    // listing costs. One whose connection failed (a server that went away or restarted) is made
    // again, and a listing it failed is asked once more there.
    Result<DeviceListing> listing();

    std::chrono::milliseconds timeout_;
    std::mutex mu_;
    std::unique_ptr<DeviceWatch> watch_;
};

// The server's default device first, the others in the order the server gave them. Devices are
// told apart by their server name, which is unique; descriptions may repeat and are kept as they
// are.
template <class Info>
void put_default_first(std::vector<Info>& devices, const std::string& default_name) {
    if (default_name.empty()) return;
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const Info& d) { return d.name == default_name; });
    if (it != devices.end()) std::rotate(devices.begin(), it, it + 1);
}

// Whether a source can serve as a microphone: not a sink's monitor (that is what the loopback
// captures; as the microphone it would feed the far side back in) and not behind a port with
// nothing plugged in. The device list and the default device apply the same rule, so a
// capture never opens a device the user could not have picked.
[[nodiscard]] bool usable_as_microphone(const SourceInfo& source);

// How a device's native sample format is offered: 16-bit signed and 32-bit float as they are;
// every other format as 32-bit float, which the server converts to without loss.
[[nodiscard]] SampleType offered_sample_type(pa_sample_format_t format);

}  // namespace corvane::platform::pulse

#pragma once
// The audio device layer on PulseAudio: sinks are the playback devices, sources other than sink
// monitors the capture devices, each named by its description.

#include <pulse/sample.h>

#include "platform/audio_device.hpp"
#include "platform/linux/pulse_connection.hpp"

namespace corvane::platform::pulse {

class PulseAudioHost final : public AudioHost {
public:
    [[nodiscard]] Result<std::vector<DevicePtr>> devices() override;
    [[nodiscard]] DevicePtr default_input_device() override;
};

// Whether a source can serve as a microphone: not a sink's monitor (that is what the loopback
// captures; as the microphone it would feed the far side back in) and not behind a port with
// nothing plugged in. The device list and the default device apply the same rule, so a
// capture never opens a device the user could not have picked.
[[nodiscard]] bool usable_as_microphone(const SourceInfo& source);

// How a device's native sample format is offered: 16-bit signed and 32-bit float as they are;
// every other format as 32-bit float, which the server converts to without loss.
[[nodiscard]] SampleType offered_sample_type(pa_sample_format_t format);

}  // namespace corvane::platform::pulse

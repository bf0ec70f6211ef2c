#pragma once
// System loopback on PulseAudio: the default sink's monitor source, recorded as 32-bit floats in
// the sink's rate and channels. Each packet is one fragment of the stream; a hole, or a fragment
// of pure digital zeros (what the server renders while nothing plays), is a silent packet.

#include "platform/loopback.hpp"

namespace corvane::platform::pulse {

class PulseLoopbackSystem final : public loopback::LoopbackSystem {
public:
    [[nodiscard]] Result<void> initialize_thread() override { return {}; }
    void uninitialize_thread() override {}
    [[nodiscard]] Result<std::unique_ptr<loopback::DeviceEnumerator>> create_enumerator() override;
    [[nodiscard]] Result<std::shared_ptr<loopback::CaptureEvent>> create_event() override;
};

}  // namespace corvane::platform::pulse

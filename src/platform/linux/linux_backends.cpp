#include "platform/backends.hpp"
#include "platform/linux/display_affinity_x11.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "platform/linux/pulse_form_factor.hpp"
#include "platform/linux/pulse_loopback.hpp"

namespace corvane::platform {

Backends linux_backends() {
    return Backends{std::make_shared<pulse::PulseAudioHost>(), std::make_shared<pulse::PulseLoopbackSystem>(),
                    std::make_shared<pulse::PulseEndpointProperties>(),
                    std::make_shared<x11::X11DisplayAffinity>()};
}

}  // namespace corvane::platform

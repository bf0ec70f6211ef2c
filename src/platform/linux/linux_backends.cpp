#include "platform/backends.hpp"
#include "platform/linux/atspi_address_bar.hpp"
#include "platform/linux/display_affinity_x11.hpp"
#include "platform/linux/proc_snapshot.hpp"
#include "platform/linux/pulse_capture_route.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "platform/linux/pulse_form_factor.hpp"
#include "platform/linux/pulse_loopback.hpp"
#include "platform/linux/x11_foreground.hpp"

namespace corvane::platform {

Backends linux_backends() {
    return Backends{std::make_shared<pulse::PulseAudioHost>(), std::make_shared<pulse::PulseLoopbackSystem>(),
                    std::make_shared<pulse::PulseEndpointProperties>(),
                    std::make_shared<x11::X11DisplayAffinity>(),
                    std::make_shared<proc::ProcSnapshot>(),
                    std::make_shared<x11::X11Foreground>(),
                    std::make_shared<atspi::AtspiAddressBar>(),
                    std::make_shared<pulse::PulseCaptureRoute>()};
}

}  // namespace corvane::platform

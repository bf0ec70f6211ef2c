#include "platform/linux/pulse_form_factor.hpp"

#include <pulse/def.h>

#include "platform/linux/pulse_connection.hpp"

namespace corvane::platform::pulse {
namespace {

FormFactor from_port_type(std::uint32_t type) {
    switch (type) {
        case PA_DEVICE_PORT_TYPE_UNKNOWN: return FormFactor::Unknown;
        case PA_DEVICE_PORT_TYPE_SPEAKER: return FormFactor::Speakers;
        case PA_DEVICE_PORT_TYPE_HEADPHONES:
        case PA_DEVICE_PORT_TYPE_EARPIECE: return FormFactor::Headphones;
        case PA_DEVICE_PORT_TYPE_HEADSET:
        case PA_DEVICE_PORT_TYPE_HANDSET:
        case PA_DEVICE_PORT_TYPE_HANDSFREE: return FormFactor::Headset;
        case PA_DEVICE_PORT_TYPE_LINE:
        case PA_DEVICE_PORT_TYPE_AUX:
        case PA_DEVICE_PORT_TYPE_ANALOG: return FormFactor::LineLevel;
        case PA_DEVICE_PORT_TYPE_SPDIF:
        case PA_DEVICE_PORT_TYPE_HDMI: return FormFactor::Digital;
        default: return FormFactor::Other;
    }
}

FormFactor from_property(std::string_view value) {
    if (value.empty()) return FormFactor::Unknown;
    if (value == "speaker") return FormFactor::Speakers;
    if (value == "headphone") return FormFactor::Headphones;
    if (value == "headset" || value == "handset" || value == "hands-free") return FormFactor::Headset;
    return FormFactor::Other;
}

}  // namespace

FormFactor sink_form_factor(std::optional<std::uint32_t> active_port_type, std::string_view form_factor) {
    if (active_port_type) {
        const FormFactor f = from_port_type(*active_port_type);
        if (f != FormFactor::Unknown) return f;
    }
    return from_property(form_factor);
}

Result<FormFactor> PulseEndpointProperties::default_render_form_factor() {
    auto c = Connection::shared("corvane-hud");
    if (!c) return std::unexpected(c.error());
    // The capture's frames wait while this runs: both questions within one reply bound.
    const auto deadline = std::chrono::steady_clock::now() + kServerReplyBound;
    auto server = (*c)->server_info(deadline);
    if (!server) return std::unexpected(server.error());
    if (server->default_sink.empty()) return fail("no default playback device");
    auto sink = (*c)->sink(server->default_sink, deadline);
    if (!sink) return std::unexpected(sink.error());
    return sink_form_factor(sink->active_port_type, sink->form_factor);
}

}  // namespace corvane::platform::pulse

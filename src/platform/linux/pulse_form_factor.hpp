#pragma once
// A sink's form factor: its active port's type when that says anything, else the sink's
// "device.form_factor" property.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/endpoint_properties.hpp"

namespace corvane::platform::pulse {

[[nodiscard]] FormFactor sink_form_factor(std::optional<std::uint32_t> active_port_type, std::string_view form_factor);

class PulseEndpointProperties final : public EndpointProperties {
public:
    [[nodiscard]] Result<FormFactor> default_render_form_factor() override;
};

}  // namespace corvane::platform::pulse

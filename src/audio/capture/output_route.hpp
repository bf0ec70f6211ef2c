#pragma once
// Whether the default playback device is speakers, which the microphone hears (echo
// cancellation wanted), or something the microphone cannot hear ("isolated").

#include <string_view>

#include "platform/endpoint_properties.hpp"

namespace corvane::audio {

// True ("isolated") unless the default playback endpoint is known to be speakers; any failure
// counts as isolated. Blocks for a few calls to the sound server.
[[nodiscard]] bool detect_output_route();
[[nodiscard]] bool detect_output_route(platform::EndpointProperties& endpoints);

// "isolated" or "speakers".
[[nodiscard]] constexpr std::string_view output_route_text(bool isolated) { return isolated ? "isolated" : "speakers"; }

}  // namespace corvane::audio

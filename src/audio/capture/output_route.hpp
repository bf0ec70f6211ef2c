#pragma once
// Whether the default playback device is speakers, which the microphone hears (echo
// cancellation wanted), or something the microphone cannot hear ("isolated").

#include <string_view>

namespace corvane::platform {
class EndpointProperties;
}

namespace corvane::audio {

enum class OutputRoute { Speakers, Isolated };

// Isolated unless the default playback endpoint is known to be speakers; any failure counts as
// isolated. Blocks for a few calls to the sound server.
[[nodiscard]] OutputRoute detect_output_route();
[[nodiscard]] OutputRoute detect_output_route(platform::EndpointProperties& endpoints);

// "isolated" or "speakers".
[[nodiscard]] constexpr std::string_view output_route_text(OutputRoute route) {
    return route == OutputRoute::Isolated ? "isolated" : "speakers";
}

}  // namespace corvane::audio

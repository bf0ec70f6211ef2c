#include "audio/capture/output_route.hpp"

#include "platform/backends.hpp"

namespace corvane::audio {

bool detect_output_route(platform::EndpointProperties& endpoints) {
    auto form = endpoints.default_render_form_factor();
    return !form || *form != platform::FormFactor::Speakers;
}

bool detect_output_route() {
    auto endpoints = platform::backends().endpoints;
    return endpoints == nullptr || detect_output_route(*endpoints);
}

}  // namespace corvane::audio

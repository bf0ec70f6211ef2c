#include "audio/capture/output_route.hpp"

#include "platform/backends.hpp"
#include "platform/endpoint_properties.hpp"

namespace corvane::audio {

OutputRoute detect_output_route(platform::EndpointProperties& endpoints) {
    auto form = endpoints.default_render_form_factor();
    return form && *form == platform::FormFactor::Speakers ? OutputRoute::Speakers : OutputRoute::Isolated;
}

OutputRoute detect_output_route() {
    auto endpoints = platform::backends().endpoints;
    return endpoints == nullptr ? OutputRoute::Isolated : detect_output_route(*endpoints);
}

}  // namespace corvane::audio

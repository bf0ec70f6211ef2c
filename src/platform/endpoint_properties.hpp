#pragma once
// Properties of the default playback endpoint: its form factor tells speakers (which the
// microphone hears) from headphones and the like (which it does not).

#include <cstdint>

#include "common/error.hpp"

namespace corvane::platform {

enum class FormFactor : std::uint8_t { Unknown, Speakers, Headphones, Headset, LineLevel, Digital, Other };

class EndpointProperties {
public:
    virtual ~EndpointProperties() = default;
    // The default playback endpoint's form factor; Unknown when it declares none.
    [[nodiscard]] virtual Result<FormFactor> default_render_form_factor() = 0;
};

}  // namespace corvane::platform

#pragma once
// The platform backends the program uses: the Linux ones unless start-up (or a test) installs
// others.

#include <memory>

#include "platform/audio_device.hpp"
#include "platform/display_affinity.hpp"
#include "platform/endpoint_properties.hpp"
#include "platform/loopback.hpp"

namespace corvane::platform {

struct Backends {
    std::shared_ptr<AudioHost> audio;
    std::shared_ptr<loopback::LoopbackSystem> loopback;
    std::shared_ptr<EndpointProperties> endpoints;
    std::shared_ptr<DisplayAffinity> display;
};

// The installed set (created on first use). Safe from any thread.
[[nodiscard]] Backends backends();
// Replaces the installed set; members left empty keep the current backend.
void install_backends(Backends replacement);

// The Linux backends.
[[nodiscard]] Backends linux_backends();

}  // namespace corvane::platform

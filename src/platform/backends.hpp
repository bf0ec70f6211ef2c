#pragma once
// The platform backends the program uses: the Linux ones unless start-up (or a test) installs
// others.

#include <memory>

#include "platform/address_bar.hpp"
#include "platform/audio_device.hpp"
#include "platform/capture_route.hpp"
#include "platform/display_affinity.hpp"
#include "platform/endpoint_properties.hpp"
#include "platform/foreground_window.hpp"
#include "platform/loopback.hpp"
#include "platform/process_snapshot.hpp"

namespace corvane::platform {

struct Backends {
    std::shared_ptr<AudioHost> audio;
    std::shared_ptr<loopback::LoopbackSystem> loopback;
    std::shared_ptr<EndpointProperties> endpoints;
    std::shared_ptr<DisplayAffinity> display;
    // Meeting detection (initialised so that sets listing only the members above stay valid).
    std::shared_ptr<ProcessSnapshot> processes{};
    std::shared_ptr<ForegroundWindows> foreground{};
    std::shared_ptr<AddressBarReader> address_bar{};
    std::shared_ptr<CaptureRoute> capture_route{};
};

// The installed set (created on first use). Safe from any thread.
[[nodiscard]] Backends backends();
// Replaces the installed set; members left empty keep the current backend.
void install_backends(Backends replacement);

// The Linux backends.
[[nodiscard]] Backends linux_backends();

}  // namespace corvane::platform

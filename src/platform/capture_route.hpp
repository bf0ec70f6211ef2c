#pragma once
// The sound server's capture side as meeting detection sees it: which device is the default
// input, and which processes are recording right now.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform {

class CaptureRoute {
public:
    virtual ~CaptureRoute() = default;
    // The default capture device's friendly name (the name the device list shows); none when
    // there is no default device, no sound server, or the server does not answer in time.
    [[nodiscard]] virtual std::optional<std::string> default_capture_device_name() = 0;
    // The process ids that hold a capture stream that is running (not paused), ascending and
    // without repeats.
    [[nodiscard]] virtual Result<std::vector<std::uint32_t>> active_capture_pids() = 0;
};

}  // namespace corvane::platform

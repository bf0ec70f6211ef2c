#pragma once
// The default capture device as the route watcher announces it, and whether it is one of the
// virtual microphones that meeting software installs.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "platform/capture_route.hpp"

namespace corvane::meeting_detector {

struct AudioRoute {
    std::string device_name;  // never empty
    bool is_virtual = false;
    friend bool operator==(const AudioRoute&, const AudioRoute&) = default;
};

// {"device_name":...,"is_virtual":...}, keys in that order.
[[nodiscard]] Json to_json(const AudioRoute& route);

// Whether the name holds one of the virtual microphones' device names, tested in a fixed order as
// case-sensitive parts of it.
[[nodiscard]] bool is_virtual_device_name(std::string_view device_name);

// None when there is no default device or its name is empty.
[[nodiscard]] std::optional<AudioRoute> read_default_capture_device(platform::CaptureRoute& route);

// What the watcher announces: a reading whose name differs from the last announced one. A
// missing reading changes nothing, so a device that goes away and comes back is not announced.
class RouteTracker {
public:
    [[nodiscard]] std::optional<AudioRoute> observe(const std::optional<AudioRoute>& reading);

private:
    std::string last_;
};

}  // namespace corvane::meeting_detector

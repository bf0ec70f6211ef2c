#pragma once
// The capture side of the sound server for meeting detection, over one long-lived connection
// that is made again after the server went away (restarted, or not yet running). It never
// starts a server, and every query gives up after `timeout`.

#include <chrono>
#include <memory>
#include <mutex>

#include "platform/capture_route.hpp"

namespace corvane::platform::pulse {

class Connection;

class PulseCaptureRoute final : public CaptureRoute {
public:
    explicit PulseCaptureRoute(std::chrono::milliseconds timeout = std::chrono::seconds(1)) : timeout_(timeout) {}
    ~PulseCaptureRoute() override;

    [[nodiscard]] std::optional<std::string> default_capture_device_name() override;
    [[nodiscard]] Result<std::vector<std::uint32_t>> active_capture_pids() override;

private:
    [[nodiscard]] Result<std::shared_ptr<Connection>> connection();

    std::chrono::milliseconds timeout_;
    std::mutex mu_;  // guards the pointer only; queries run side by side on the connection
    std::shared_ptr<Connection> connection_;
};

}  // namespace corvane::platform::pulse

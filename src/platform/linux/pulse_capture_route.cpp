#include "platform/linux/pulse_capture_route.hpp"

#include <algorithm>

#include "platform/linux/pulse_connection.hpp"

namespace corvane::platform::pulse {
namespace {

constexpr const char* kClientName = "corvane-hud meeting detection";

}  // namespace

PulseCaptureRoute::~PulseCaptureRoute() = default;

Result<std::shared_ptr<Connection>> PulseCaptureRoute::connection() {
    std::lock_guard lock(mu_);
    if (connection_) {
        // The context's state belongs to the loop's thread: read under its lock.
        Connection::Lock loop(*connection_);
        if (connection_->good()) return connection_;
    }
    connection_.reset();
    auto opened = Connection::open(kClientName, timeout_);
    if (!opened) return std::unexpected(opened.error());
    connection_ = *opened;
    return connection_;
}

std::optional<std::string> PulseCaptureRoute::default_capture_device_name() {
    auto c = connection();
    if (!c) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    auto server = (*c)->server_info(deadline);
    if (!server || server->default_source.empty()) return std::nullopt;
    auto source = (*c)->source(server->default_source, deadline);
    if (!source) return std::nullopt;
    // The device list's name for it.
    return source->description.empty() ? source->name : source->description;
}

Result<std::vector<std::uint32_t>> PulseCaptureRoute::active_capture_pids() {
    auto c = connection();
    if (!c) return std::unexpected(c.error());
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    auto outputs = (*c)->source_outputs(deadline);
    if (!outputs) return std::unexpected(outputs.error());
    // Recording what the speakers play (a sink's monitor) is not using a microphone.
    auto sources = (*c)->sources(deadline);
    if (!sources) return std::unexpected(sources.error());
    std::vector<std::uint32_t> monitors;
    for (const auto& s : *sources) {
        if (s.is_monitor) monitors.push_back(s.index);
    }
    std::vector<std::uint32_t> pids;
    for (const auto& o : *outputs) {
        if (o.corked || !o.client_pid) continue;
        if (std::find(monitors.begin(), monitors.end(), o.source) != monitors.end()) continue;
        pids.push_back(*o.client_pid);
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    return pids;
}

}  // namespace corvane::platform::pulse

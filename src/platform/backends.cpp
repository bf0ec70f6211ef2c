#include "platform/backends.hpp"

#include <mutex>

namespace corvane::platform {
namespace {

std::mutex& backends_mutex() {
    static std::mutex mu;
    return mu;
}

Backends& installed() {
    static Backends set = linux_backends();
    return set;
}

}  // namespace

Backends backends() {
    std::lock_guard lock(backends_mutex());
    return installed();
}

void install_backends(Backends replacement) {
    std::lock_guard lock(backends_mutex());
    auto& set = installed();
    if (replacement.audio) set.audio = std::move(replacement.audio);
    if (replacement.loopback) set.loopback = std::move(replacement.loopback);
    if (replacement.endpoints) set.endpoints = std::move(replacement.endpoints);
    if (replacement.display) set.display = std::move(replacement.display);
    if (replacement.processes) set.processes = std::move(replacement.processes);
    if (replacement.foreground) set.foreground = std::move(replacement.foreground);
    if (replacement.address_bar) set.address_bar = std::move(replacement.address_bar);
    if (replacement.capture_route) set.capture_route = std::move(replacement.capture_route);
}

}  // namespace corvane::platform

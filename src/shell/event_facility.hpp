#pragma once
// The events a page emits and listens for, as the bridge calls them. Listening itself happens in
// the page (the shell delivers every event to every page); the calls exist so that the grants
// decide who may, and so that the host knows when a page is ready for the events addressed to its
// window that it holds until then (see PageEventHold).

#include <atomic>
#include <cstdint>

#include "shell/facility.hpp"

namespace corvane::shell {

class EventFacility final : public Facility {
public:
    [[nodiscard]] std::string_view name() const override { return "event"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::atomic<std::uint64_t> next_listener_{1};
};

}  // namespace corvane::shell

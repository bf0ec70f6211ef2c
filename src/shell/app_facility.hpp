#pragma once
// What the page may ask about the application itself: its name, version and identifier, as the
// configuration it was built with states them. Part of every application, like the events: the
// page asks before any facility of the setup hook exists (the About screen, the updater's
// "current version").

#include "shell/facility.hpp"

namespace corvane::shell {

class AppFacility final : public Facility {
public:
    [[nodiscard]] std::string_view name() const override { return "app"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
};

}  // namespace corvane::shell

#pragma once
// Native dialogs: a message box and the GTK file chooser for opening and saving. Each dialog
// answers its call when the user closes it; the event loop keeps running meanwhile.

#include "shell/facility.hpp"

namespace corvane::shell::gtk {

class DialogFacility final : public Facility {
public:
    [[nodiscard]] std::string_view name() const override { return "dialog"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
};

}  // namespace corvane::shell::gtk

#pragma once
// Global shortcuts for the page: "register" and "unregister" take {"shortcuts": [...]} in the
// page's form ("Shift+Control+N"); a press is the event "global-shortcut:pressed" with
// {"shortcut": <as registered>, "state": "Pressed"} to every window.

#include <map>
#include <memory>
#include <string>

#include "platform/global_shortcuts.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kShortcutPressedEvent = "global-shortcut:pressed";

class GlobalShortcutFacility final : public Facility {
public:
    explicit GlobalShortcutFacility(std::shared_ptr<platform::GlobalShortcuts> backend) : backend_(std::move(backend)) {}
    [[nodiscard]] std::string_view name() const override { return "global-shortcut"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::shared_ptr<platform::GlobalShortcuts> backend_;
    std::map<std::string, std::string> registered_;  // page form -> accelerator
};

}  // namespace corvane::shell::facilities

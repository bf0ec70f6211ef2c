#pragma once
// Tray icons for the page. "new" {"id"?, "icon"?, "title"?, "tooltip"?, "menu"?} answers the id;
// an icon is {"width", "height", "rgba": [bytes]} (the application's icon when left out); a menu
// is a list of {"id", "text", "enabled"?} or {"separator": true}. A click on an item is the
// event "tray:menu-click" {"tray": id, "item": item id}. Registering needs no display; creating
// an icon without one fails with the reason.

#include <map>
#include <memory>
#include <string>

#include "platform/tray.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kTrayMenuClickEvent = "tray:menu-click";

class TrayFacility final : public Facility {
public:
    explicit TrayFacility(std::shared_ptr<platform::TraySystem> system) : system_(std::move(system)) {}
    [[nodiscard]] std::string_view name() const override { return "tray"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::shared_ptr<platform::TraySystem> system_;
    std::map<std::string, std::unique_ptr<platform::TrayIcon>, std::less<>> icons_;
    unsigned next_id_ = 1;
};

}  // namespace corvane::shell::facilities

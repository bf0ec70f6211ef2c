#pragma once
// Tray icons for the page. "new" {"id"?, "icon"?, "title"?, "tooltip"?, "menu"?} answers the id;
// an icon is {"width", "height", "rgba": [bytes]} (the application's icon when left out); a menu
// is the rid of a menu built with the menu facility, drawn again whenever it changes. Choosing
// an item is the menu facility's "menu:click". Registering needs no display; creating an icon
// without one fails with the reason.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/tray.hpp"
#include "shell/facilities/menu_model.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class TrayFacility final : public Facility {
public:
    TrayFacility(std::shared_ptr<platform::TraySystem> system, std::shared_ptr<MenuModel> menus)
        : system_(std::move(system)), menus_(std::move(menus)) {}
    [[nodiscard]] std::string_view name() const override { return "tray"; }
    Result<void> init(App& app) override;
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    struct Shown {
        std::unique_ptr<platform::TrayIcon> icon;
        std::optional<Rid> menu;
    };
    [[nodiscard]] Result<void> draw_menu(App& app, Shown& shown);

    std::shared_ptr<platform::TraySystem> system_;
    std::shared_ptr<MenuModel> menus_;
    std::map<std::string, Shown, std::less<>> icons_;
    unsigned next_id_ = 1;
};

}  // namespace corvane::shell::facilities

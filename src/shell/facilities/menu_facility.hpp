#pragma once
// Menus for the page, shown in the tray or as context menus.
//
//   new {"kind": "Menu"|"Submenu"|"MenuItem"|"Check"|"Icon"|"Predefined",
//        "options": {"id"?, "text"?, "enabled"?, "checked"?, "accelerator"?, "icon"?,
//                    "item"?: "Separator"|"Quit", "items"?: [rid, ...]}}   -> {"rid", "id", "kind"}
//   append / prepend {"rid", "items": [rid, ...]}, insert {"rid", "items", "position"},
//   remove {"rid", "item"}, remove_at {"rid", "position"} -> rid or null,
//   items {"rid"} -> [{"rid", "id", "kind"}], get {"rid", "id"} -> {"rid", "id", "kind"} or null,
//   text / set_text, is_enabled / set_enabled, is_checked / set_checked, set_accelerator,
//   set_icon {"rid", ...}, popup {"rid", "at"?: {"x", "y"} in the calling window}, create_default.
//
// A chosen item is the event "menu:click" {"id"} to every window; a check item flips its mark
// first and "Quit" then ends the program. Windows here carry no menu bar, so the menu-bar roles
// (application, window, "Window" and "Help" menus) are refused with the reason.

#include <memory>

#include "platform/menu.hpp"
#include "shell/facilities/menu_model.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kMenuClickEvent = "menu:click";

// What choosing the item `id` does, wherever its menu was shown. Main thread.
void menu_item_chosen(App& app, MenuModel& model, const std::string& id);

class MenuFacility final : public Facility {
public:
    MenuFacility(std::shared_ptr<MenuModel> model, std::shared_ptr<platform::MenuPopups> popups)
        : model_(std::move(model)), popups_(std::move(popups)) {}
    [[nodiscard]] std::string_view name() const override { return "menu"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::shared_ptr<MenuModel> model_;
    std::shared_ptr<platform::MenuPopups> popups_;
};

}  // namespace corvane::shell::facilities

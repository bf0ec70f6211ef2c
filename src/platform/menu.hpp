#pragma once
// Menus as the desktop shows them: a tree of entries handed whole to the tray or popped up over
// a window. The program keeps the menus it builds; a backend only draws a snapshot of one and
// reports which entry was chosen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "platform/image.hpp"

namespace corvane::platform {

struct MenuEntry {
    enum class Kind { Item, Check, Separator, Submenu };
    Kind kind = Kind::Item;
    std::string id;  // what a choice reports; empty for separators
    std::string text;
    bool enabled = true;
    bool checked = false;     // Check only
    std::string accelerator;  // GTK form ("<Control>Q"), shown beside the text; empty for none
    std::optional<Image> icon;
    std::vector<MenuEntry> children;  // Submenu only

    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Gets the id of the chosen entry, on the main thread.
using MenuChosen = std::function<void(const std::string& id)>;

class MenuPopups {
public:
    virtual ~MenuPopups() = default;
    // Shows `entries` as a context menu at (x, y) on the screen, or at the pointer. Fails where
    // there is no display. Main thread.
    [[nodiscard]] virtual Result<void> popup(const std::vector<MenuEntry>& entries, MenuChosen chosen,
                                             std::optional<std::pair<int, int>> at) = 0;
};

// GTK menus on the default display.
[[nodiscard]] std::shared_ptr<MenuPopups> gtk_menu_popups();

}  // namespace corvane::platform

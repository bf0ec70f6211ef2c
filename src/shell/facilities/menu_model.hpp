#pragma once
// The menus a page builds: menus, submenus and their items, each a resource with a number of
// its own ("rid"). An item may sit in several menus; a menu never inside itself. Drawn by
// taking a snapshot of one menu.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"
#include "platform/menu.hpp"

namespace corvane::shell::facilities {

using Rid = std::uint32_t;

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };

[[nodiscard]] std::optional<MenuKind> menu_kind_named(std::string_view name);
[[nodiscard]] std::string_view menu_kind_name(MenuKind kind);

// What a predefined item stands for; only those that mean something on this desktop.
enum class Predefined { Separator, Quit };

struct MenuNode {
    MenuKind kind = MenuKind::Item;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;                   // Check
    std::string accelerator;                // the page's form ("CommandOrControl+Q"); empty for none
    std::optional<platform::Image> icon;    // Icon
    Predefined predefined = Predefined::Separator;  // Predefined
    std::vector<Rid> items;                 // Menu and Submenu
};

class MenuModel {
public:
    // Adds `node` and answers its rid. An empty id is replaced by one of the model's own; an id
    // already in use, or an accelerator the desktop cannot read, is an error.
    [[nodiscard]] Result<Rid> create(MenuNode node);

    [[nodiscard]] const MenuNode* find(Rid rid) const;

    // Puts `items` into the menu or submenu `menu` at `position` (the end when none); fails
    // without changing anything when an item is unknown, is a top-level menu, would put a menu
    // inside itself, or the position is past the end.
    [[nodiscard]] Result<void> insert(Rid menu, const std::vector<Rid>& items, std::optional<std::size_t> position);
    // Takes the first occurrence of `item` out of `menu`; nothing when it is not there.
    [[nodiscard]] Result<void> remove(Rid menu, Rid item);
    // Takes the item at `position` out of `menu` and answers its rid; none past the end.
    [[nodiscard]] Result<std::optional<Rid>> remove_at(Rid menu, std::size_t position);
    // The first item with `id` in `menu` or any submenu under it, depth first.
    [[nodiscard]] std::optional<Rid> find_by_id(Rid menu, std::string_view id) const;
    // The item whose id is `id`, anywhere.
    [[nodiscard]] std::optional<Rid> rid_of(std::string_view id) const;
    // Frees the item whose id is `id`: it leaves every menu holding it, and its id is free again
    // (a reloaded page makes its items anew under the same ids). False when there is none.
    bool close(std::string_view id);

    // Changes one property of an item; an error when the item has no such property.
    [[nodiscard]] Result<void> set_text(Rid rid, std::string text);
    [[nodiscard]] Result<void> set_enabled(Rid rid, bool enabled);
    [[nodiscard]] Result<void> set_checked(Rid rid, bool checked);
    [[nodiscard]] Result<void> set_accelerator(Rid rid, std::string accelerator);
    [[nodiscard]] Result<void> set_icon(Rid rid, std::optional<platform::Image> icon);

    // What the desktop draws for `menu`.
    [[nodiscard]] Result<std::vector<platform::MenuEntry>> snapshot(Rid menu) const;

    // Called after every change of a menu or an item.
    void on_change(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

private:
    [[nodiscard]] Result<MenuNode*> node(Rid rid);
    [[nodiscard]] Result<MenuNode*> container(Rid rid);
    [[nodiscard]] bool contains(Rid outer, Rid inner) const;
    void changed();

    std::map<Rid, MenuNode> nodes_;
    std::map<std::string, Rid, std::less<>> ids_;
    Rid next_rid_ = 1;
    unsigned next_id_ = 1;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace corvane::shell::facilities

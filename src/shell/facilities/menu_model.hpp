#pragma once
// The menus a page builds: menus, submenus and their items, each a resource with a number of
// its own ("rid"). An item may sit in several menus; a menu never inside itself. Drawn by
// taking a snapshot of one menu.
//
// Menus nest at most `kMaxMenuDepth` levels and show at most `kMaxMenuEntries` entries, so that
// drawing one, searching it or telling whether it holds another never goes deeper or further
// than the program chooses, whatever the page built.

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

// A menu and the submenus inside it, counted as levels: a menu of plain items is one level, and
// a person can find their way through a few at most.
inline constexpr std::size_t kMaxMenuDepth = 8;
// The entries a menu shows when drawn, its submenus' included (an item held twice counts twice).
inline constexpr std::size_t kMaxMenuEntries = 10000;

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
    // already in use, an accelerator the desktop cannot read, or items that would nest too deep
    // or show too many entries, is an error.
    [[nodiscard]] Result<Rid> create(MenuNode node);

    [[nodiscard]] const MenuNode* find(Rid rid) const;

    // Puts `items` into the menu or submenu `menu` at `position` (the end when none); fails
    // without changing anything when an item is unknown, is a top-level menu, would put a menu
    // inside itself, the position is past the end, or a menu would nest too deep or show too
    // many entries.
    [[nodiscard]] Result<void> insert(Rid menu, const std::vector<Rid>& items, std::optional<std::size_t> position);
    // Takes the first occurrence of `item` out of `menu`; nothing when it is not there.
    [[nodiscard]] Result<void> remove(Rid menu, Rid item);
    // Takes the item at `position` out of `menu` and answers its rid; none past the end.
    [[nodiscard]] Result<std::optional<Rid>> remove_at(Rid menu, std::size_t position);
    // The first item with `id` in `menu` or any submenu under it, depth first.
    [[nodiscard]] std::optional<Rid> find_by_id(Rid menu, std::string_view id) const;
    // The item whose id is `id`, anywhere.
    [[nodiscard]] std::optional<Rid> rid_of(std::string_view id) const;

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
    // How deep a node nests and how many entries it shows: 0 and 0 for an item.
    struct Shape {
        std::size_t depth = 0;
        std::size_t entries = 0;
    };

    [[nodiscard]] Result<MenuNode*> node(Rid rid);
    [[nodiscard]] Result<MenuNode*> container(Rid rid);
    [[nodiscard]] bool contains(Rid outer, Rid inner) const;
    // The shape of `rid`, with the shapes found on the way kept in `known`.
    [[nodiscard]] Shape shape_of(Rid rid, std::map<Rid, Shape>& known) const;
    // The shape of a container holding `items`.
    [[nodiscard]] Shape shape_holding(const std::vector<Rid>& items, std::map<Rid, Shape>& known) const;
    // Whether every menu that holds `rid`, or is it, keeps within the bounds.
    [[nodiscard]] Result<void> check_bounds_above(Rid rid) const;
    void link(Rid container, Rid item);
    void unlink(Rid container, Rid item);
    void changed();

    std::map<Rid, MenuNode> nodes_;
    // For each item, the containers that hold it and how many times.
    std::map<Rid, std::map<Rid, std::size_t>> holders_;
    std::map<std::string, Rid, std::less<>> ids_;
    Rid next_rid_ = 1;
    unsigned next_id_ = 1;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace corvane::shell::facilities

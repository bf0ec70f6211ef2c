#include "shell/facilities/menu_model.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/global_shortcuts.hpp"

namespace corvane::shell::facilities {
namespace {

constexpr std::array<std::pair<MenuKind, std::string_view>, 6> kKinds{{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Item, "MenuItem"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
    {MenuKind::Predefined, "Predefined"},
}};

bool is_container(MenuKind k) { return k == MenuKind::Menu || k == MenuKind::Submenu; }

Result<void> check_accelerator(const std::string& accelerator) {
    if (accelerator.empty()) return {};
    auto gtk = platform::gtk_accelerator(accelerator);
    if (!gtk) return std::unexpected(gtk.error().context(fmt::format("accelerator `{}`", accelerator)));
    return {};
}

}  // namespace

std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [kind, text] : kKinds) {
        if (text == name) return kind;
    }
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [k, text] : kKinds) {
        if (k == kind) return text;
    }
    return "MenuItem";
}

Result<Rid> MenuModel::create(MenuNode n) {
    if (auto r = check_accelerator(n.accelerator); !r) return std::unexpected(r.error());
    if (n.id.empty()) {
        do {
            n.id = fmt::format("menu-{}", next_id_++);
        } while (ids_.contains(n.id));
    } else if (ids_.contains(n.id)) {
        return fail("a menu item with the id `{}` exists already", n.id);
    }
    if (!is_container(n.kind)) n.items.clear();
    for (Rid item : n.items) {
        const MenuNode* child = find(item);
        if (child == nullptr) return fail("no menu item {}", item);
        if (child->kind == MenuKind::Menu) return fail("a menu cannot be put inside another");
    }
    const Rid rid = next_rid_++;
    ids_.emplace(n.id, rid);
    nodes_.emplace(rid, std::move(n));
    return rid;
}

const MenuNode* MenuModel::find(Rid rid) const {
    auto it = nodes_.find(rid);
    return it == nodes_.end() ? nullptr : &it->second;
}

Result<MenuNode*> MenuModel::node(Rid rid) {
    auto it = nodes_.find(rid);
    if (it == nodes_.end()) return fail("no menu item {}", rid);
    return &it->second;
}

Result<MenuNode*> MenuModel::container(Rid rid) {
    auto n = node(rid);
    if (!n) return n;
    if (!is_container((*n)->kind)) return fail("menu item {} holds no items", rid);
    return n;
}

bool MenuModel::contains(Rid outer, Rid inner) const {
    if (outer == inner) return true;
    const MenuNode* n = find(outer);
    if (n == nullptr) return false;
    return std::any_of(n->items.begin(), n->items.end(), [&](Rid child) { return contains(child, inner); });
}

void MenuModel::changed() {
    for (const auto& l : listeners_) l();
}

Result<void> MenuModel::insert(Rid menu, const std::vector<Rid>& items, std::optional<std::size_t> position) {
    auto target = container(menu);
    if (!target) return std::unexpected(target.error());
    for (Rid item : items) {
        const MenuNode* child = find(item);
        if (child == nullptr) return fail("no menu item {}", item);
        if (child->kind == MenuKind::Menu) return fail("a menu cannot be put inside another");
        if (contains(item, menu)) return fail("menu item {} would hold itself", item);
    }
    auto& list = (*target)->items;
    const std::size_t at = position.value_or(list.size());
    if (at > list.size()) return fail("position {} is past the end of a menu of {} items", at, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), items.begin(), items.end());
    changed();
    return {};
}

Result<void> MenuModel::remove(Rid menu, Rid item) {
    auto target = container(menu);
    if (!target) return std::unexpected(target.error());
    auto& list = (*target)->items;
    if (auto it = std::find(list.begin(), list.end(), item); it != list.end()) {
        list.erase(it);
        changed();
    }
    return {};
}

Result<std::optional<Rid>> MenuModel::remove_at(Rid menu, std::size_t position) {
    auto target = container(menu);
    if (!target) return std::unexpected(target.error());
    auto& list = (*target)->items;
    if (position >= list.size()) return std::optional<Rid>{};
    const Rid removed = list[position];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
    changed();
    return std::optional<Rid>{removed};
}

std::optional<Rid> MenuModel::find_by_id(Rid menu, std::string_view id) const {
    const MenuNode* n = find(menu);
    if (n == nullptr) return std::nullopt;
    for (Rid child : n->items) {
        const MenuNode* c = find(child);
        if (c == nullptr) continue;
        if (c->id == id) return child;
        if (auto deeper = find_by_id(child, id)) return deeper;
    }
    return std::nullopt;
}

std::optional<Rid> MenuModel::rid_of(std::string_view id) const {
    auto it = ids_.find(id);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

bool MenuModel::close(std::string_view id) {
    auto it = ids_.find(id);
    if (it == ids_.end()) return false;
    const Rid rid = it->second;
    ids_.erase(it);
    nodes_.erase(rid);
    for (auto& [_, n] : nodes_) std::erase(n.items, rid);
    changed();
    return true;
}

Result<void> MenuModel::set_text(Rid rid, std::string text) {
    auto n = node(rid);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind == MenuKind::Menu || ((*n)->kind == MenuKind::Predefined && (*n)->predefined == Predefined::Separator)) {
        return fail("menu item {} has no text", rid);
    }
    (*n)->text = std::move(text);
    changed();
    return {};
}

Result<void> MenuModel::set_enabled(Rid rid, bool enabled) {
    auto n = node(rid);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind == MenuKind::Menu || (*n)->kind == MenuKind::Predefined) {
        return fail("menu item {} cannot be enabled or disabled", rid);
    }
    (*n)->enabled = enabled;
    changed();
    return {};
}

Result<void> MenuModel::set_checked(Rid rid, bool checked) {
    auto n = node(rid);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind != MenuKind::Check) return fail("menu item {} has no check mark", rid);
    (*n)->checked = checked;
    changed();
    return {};
}

Result<void> MenuModel::set_accelerator(Rid rid, std::string accelerator) {
    auto n = node(rid);
    if (!n) return std::unexpected(n.error());
    const auto kind = (*n)->kind;
    if (kind != MenuKind::Item && kind != MenuKind::Check && kind != MenuKind::Icon) {
        return fail("menu item {} takes no accelerator", rid);
    }
    if (auto r = check_accelerator(accelerator); !r) return r;
    (*n)->accelerator = std::move(accelerator);
    changed();
    return {};
}

Result<void> MenuModel::set_icon(Rid rid, std::optional<platform::Image> icon) {
    auto n = node(rid);
    if (!n) return std::unexpected(n.error());
    if ((*n)->kind != MenuKind::Icon) return fail("menu item {} has no icon", rid);
    (*n)->icon = std::move(icon);
    changed();
    return {};
}

Result<std::vector<platform::MenuEntry>> MenuModel::snapshot(Rid menu) const {
    const MenuNode* root = find(menu);
    if (root == nullptr) return fail("no menu {}", menu);
    if (!is_container(root->kind)) return fail("menu item {} is not a menu", menu);
    using Entry = platform::MenuEntry;
    std::vector<Entry> out;
    for (Rid child : root->items) {
        const MenuNode& n = nodes_.at(child);
        Entry e;
        e.id = n.id;
        e.text = n.text;
        e.enabled = n.enabled;
        if (!n.accelerator.empty()) e.accelerator = platform::gtk_accelerator(n.accelerator).value_or("");
        switch (n.kind) {
            case MenuKind::Menu:
            case MenuKind::Submenu: {
                e.kind = Entry::Kind::Submenu;
                auto children = snapshot(child);
                if (!children) return std::unexpected(children.error());
                e.children = std::move(*children);
                break;
            }
            case MenuKind::Item: e.kind = Entry::Kind::Item; break;
            case MenuKind::Check:
                e.kind = Entry::Kind::Check;
                e.checked = n.checked;
                break;
            case MenuKind::Icon:
                e.kind = Entry::Kind::Item;
                e.icon = n.icon;
                break;
            case MenuKind::Predefined:
                if (n.predefined == Predefined::Separator) {
                    e = Entry{};
                    e.kind = Entry::Kind::Separator;
                } else {
                    e.kind = Entry::Kind::Item;
                    if (e.text.empty()) e.text = "Quit";
                    if (e.accelerator.empty()) e.accelerator = "<Control>Q";
                }
                break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace corvane::shell::facilities

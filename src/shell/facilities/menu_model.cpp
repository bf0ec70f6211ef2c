#include "shell/facilities/menu_model.hpp"

#include <algorithm>
#include <array>
#include <set>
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

// Counts stop just past the bound, so that no sum overflows however often an item is held.
std::size_t capped_add(std::size_t a, std::size_t b) { return std::min(a + b, kMaxMenuEntries + 1); }

Result<void> within_bounds(std::size_t depth, std::size_t entries) {
    if (depth > kMaxMenuDepth) return fail("menus nest at most {} levels deep", kMaxMenuDepth);
    if (entries > kMaxMenuEntries) return fail("a menu shows at most {} entries, its submenus' included", kMaxMenuEntries);
    return {};
}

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
    if (is_container(n.kind)) {
        // Nothing holds a new node yet: its own shape is all there is to check.
        std::map<Rid, Shape> known;
        const Shape shape = shape_holding(n.items, known);
        if (auto r = within_bounds(shape.depth, shape.entries); !r) return std::unexpected(r.error());
    }
    const Rid rid = next_rid_++;
    for (Rid item : n.items) link(rid, item);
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
    // Each node once, without recursion: an item held in several places is looked into once.
    std::vector<Rid> pending{outer};
    std::set<Rid> seen{outer};
    while (!pending.empty()) {
        const Rid rid = pending.back();
        pending.pop_back();
        if (rid == inner) return true;
        const MenuNode* n = find(rid);
        if (n == nullptr) continue;
        for (Rid child : n->items) {
            if (seen.insert(child).second) pending.push_back(child);
        }
    }
    return false;
}

MenuModel::Shape MenuModel::shape_of(Rid rid, std::map<Rid, Shape>& known) const {
    // Depth first without recursion; a node's shape is worked out once its items' are known.
    std::vector<std::pair<Rid, bool>> pending{{rid, false}};
    while (!pending.empty()) {
        auto& [at, items_pushed] = pending.back();
        if (known.contains(at)) {
            pending.pop_back();
            continue;
        }
        const MenuNode* n = find(at);
        if (n == nullptr || !is_container(n->kind)) {
            known.emplace(at, Shape{});
            pending.pop_back();
            continue;
        }
        if (!items_pushed) {
            items_pushed = true;
            const Rid parent = at;  // `at` refers into `pending`, which the pushes below may move
            for (Rid child : find(parent)->items) {
                if (!known.contains(child)) pending.emplace_back(child, false);
            }
            continue;
        }
        const Rid done = at;
        pending.pop_back();
        known.emplace(done, shape_holding(n->items, known));
    }
    return known.at(rid);
}

MenuModel::Shape MenuModel::shape_holding(const std::vector<Rid>& items, std::map<Rid, Shape>& known) const {
    Shape out{1, 0};
    for (Rid item : items) {
        const Shape s = known.contains(item) ? known.at(item) : shape_of(item, known);
        out.depth = std::max(out.depth, s.depth + 1);
        out.entries = capped_add(out.entries, capped_add(1, s.entries));
    }
    return out;
}

Result<void> MenuModel::check_bounds_above(Rid rid) const {
    // Every container that holds `rid` at some level, and among them the outermost ones: a
    // change below shows in each of those.
    std::vector<Rid> pending{rid};
    std::set<Rid> seen{rid};
    std::vector<Rid> outermost;
    while (!pending.empty()) {
        const Rid at = pending.back();
        pending.pop_back();
        auto holders = holders_.find(at);
        if (holders == holders_.end() || holders->second.empty()) {
            outermost.push_back(at);
            continue;
        }
        for (const auto& [holder, count] : holders->second) {
            if (seen.insert(holder).second) pending.push_back(holder);
        }
    }
    std::map<Rid, Shape> known;
    for (Rid top : outermost) {
        const Shape s = shape_of(top, known);
        if (auto r = within_bounds(s.depth, s.entries); !r) return r;
    }
    return {};
}

void MenuModel::link(Rid container, Rid item) { ++holders_[item][container]; }

void MenuModel::unlink(Rid container, Rid item) {
    auto holders = holders_.find(item);
    if (holders == holders_.end()) return;
    auto it = holders->second.find(container);
    if (it == holders->second.end()) return;
    if (--it->second == 0) holders->second.erase(it);
    if (holders->second.empty()) holders_.erase(holders);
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
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(at);
    list.insert(first, items.begin(), items.end());
    for (Rid item : items) link(menu, item);
    if (auto r = check_bounds_above(menu); !r) {
        const auto from = list.begin() + static_cast<std::ptrdiff_t>(at);
        list.erase(from, from + static_cast<std::ptrdiff_t>(items.size()));
        for (Rid item : items) unlink(menu, item);
        return r;
    }
    changed();
    return {};
}

Result<void> MenuModel::remove(Rid menu, Rid item) {
    auto target = container(menu);
    if (!target) return std::unexpected(target.error());
    auto& list = (*target)->items;
    if (auto it = std::find(list.begin(), list.end(), item); it != list.end()) {
        list.erase(it);
        unlink(menu, item);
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
    unlink(menu, removed);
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

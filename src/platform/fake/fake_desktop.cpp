#include "platform/fake/fake_desktop.hpp"

namespace corvane::platform::fake {

const MenuEntry* find_entry(const std::vector<MenuEntry>& entries, const std::string& id) {
    for (const auto& e : entries) {
        if (e.kind != MenuEntry::Kind::Separator && e.kind != MenuEntry::Kind::Submenu && e.id == id) return &e;
        if (const auto* deeper = find_entry(e.children, id)) return deeper;
    }
    return nullptr;
}

namespace {

bool choose_in(const std::vector<MenuEntry>& entries, const MenuChosen& chosen, const std::string& id) {
    const MenuEntry* e = find_entry(entries, id);
    if (e == nullptr || !e->enabled || !chosen) return false;
    // A copy: the choice may replace the menu (and this function) while it runs.
    const MenuChosen call = chosen;
    call(id);
    return true;
}

}  // namespace

Result<void> FakeTrayIcon::set_image(const Image& i) {
    if (i.width <= 0 || i.height <= 0 ||
        i.rgba.size() != static_cast<std::size_t>(i.width) * static_cast<std::size_t>(i.height) * 4) {
        return fail("a tray icon needs width × height × 4 bytes of RGBA");
    }
    image = i;
    return {};
}

void FakeTrayIcon::set_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen) {
    menu = entries;
    chosen_ = std::move(chosen);
    ++menus_drawn;
}

bool FakeTrayIcon::choose(const std::string& id) { return choose_in(menu, chosen_, id); }

Result<std::unique_ptr<TrayIcon>> FakeTray::create(const std::string& id, const Image& image) {
    if (!display) return fail("the tray needs a display");
    auto icon = std::make_unique<FakeTrayIcon>();
    if (auto r = icon->set_image(image); !r) return std::unexpected(r.error());
    last = icon.get();
    last_id = id;
    return std::unique_ptr<TrayIcon>(std::move(icon));
}

Result<void> FakeMenuPopups::popup(const std::vector<MenuEntry>& entries, MenuChosen chosen,
                                   std::optional<std::pair<int, int>> at) {
    if (!display) return fail("a context menu needs a display");
    if (entries.empty()) return fail("an empty menu cannot be shown");
    shown = entries;
    shown_at = at;
    chosen_ = std::move(chosen);
    return {};
}

bool FakeMenuPopups::choose(const std::string& id) { return choose_in(shown, chosen_, id); }

}  // namespace corvane::platform::fake

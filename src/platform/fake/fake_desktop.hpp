#pragma once
// Scripted tray and context menus for tests: they keep what they were asked to show, and a test
// chooses an entry the way a user would.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/menu.hpp"
#include "platform/tray.hpp"

namespace corvane::platform::fake {

class FakeTrayIcon final : public TrayIcon {
public:
    Result<void> set_image(const Image& i) override;
    void set_title(const std::string& t) override { title = t; }
    void set_visible(bool v) override { visible = v; }
    void set_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen) override;

    // Chooses the entry `id` of the menu shown now; false when it is not there or not enabled.
    bool choose(const std::string& id);

    Image image;
    std::string title;
    bool visible = true;
    std::vector<MenuEntry> menu;
    unsigned menus_drawn = 0;

private:
    MenuChosen chosen_;
};

class FakeTray final : public TraySystem {
public:
    Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const Image& image) override;
    bool host_available() override { return host; }

    bool host = true;                // what host_available answers
    bool display = true;             // false: creating fails as it does without one
    FakeTrayIcon* last = nullptr;    // the icon made last (owned by its caller)
    std::string last_id;
};

class FakeMenuPopups final : public MenuPopups {
public:
    Result<void> popup(const std::vector<MenuEntry>& entries, MenuChosen chosen,
                       std::optional<std::pair<int, int>> at) override;
    bool choose(const std::string& id);

    bool display = true;
    std::vector<MenuEntry> shown;
    std::optional<std::pair<int, int>> shown_at;

private:
    MenuChosen chosen_;
};

// The entry `id` anywhere in `entries`, submenus included.
[[nodiscard]] const MenuEntry* find_entry(const std::vector<MenuEntry>& entries, const std::string& id);

}  // namespace corvane::platform::fake

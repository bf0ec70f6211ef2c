#pragma once
// Icons in the desktop's tray (status notifier area), each with a menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform {

struct TrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

struct TrayMenuItem {
    std::string id;
    std::string text;
    bool enabled = true;
    bool separator = false;
};

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    [[nodiscard]] virtual Result<void> set_image(const TrayImage& image) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_visible(bool visible) = 0;
    // Replaces the menu; `clicked` gets the item's id (main thread).
    virtual void set_menu(const std::vector<TrayMenuItem>& items, std::function<void(const std::string&)> clicked) = 0;
};

class TraySystem {
public:
    virtual ~TraySystem() = default;
    // A new, visible icon. Fails where there is no display to show it on. Main thread.
    [[nodiscard]] virtual Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const TrayImage& image) = 0;
};

// libayatana-appindicator3. Icons are written as PNG files into a private folder (0700) under
// $XDG_RUNTIME_DIR, because the indicator hands the tray host a file name, not pixels.
[[nodiscard]] std::shared_ptr<TraySystem> appindicator_tray(std::string app_identifier);

}  // namespace corvane::platform

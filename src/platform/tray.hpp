#pragma once
// Icons in the desktop's tray (status notifier area), each with a menu.

#include <memory>
#include <string>
#include <vector>

#include "common/error.hpp"
#include "platform/image.hpp"
#include "platform/menu.hpp"

namespace corvane::platform {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    [[nodiscard]] virtual Result<void> set_image(const Image& image) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_visible(bool visible) = 0;
    // Replaces the menu with a snapshot of `entries`; `chosen` gets the chosen entry's id.
    virtual void set_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen) = 0;
};

class TraySystem {
public:
    virtual ~TraySystem() = default;
    // A new, visible icon. Fails where there is no display to show it on. Main thread.
    [[nodiscard]] virtual Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const Image& image) = 0;
    // Whether something on the desktop shows tray icons now: an icon made where nothing does is
    // never seen, and a window hidden "to the tray" there could not be brought back. Asks the
    // desktop each time (it may block for up to a second); any thread.
    [[nodiscard]] virtual bool host_available() = 0;
};

// libayatana-appindicator3. Icons are written as PNG files into a private folder (0700) under
// $XDG_RUNTIME_DIR, because the indicator hands the tray host a file name, not pixels.
[[nodiscard]] std::shared_ptr<TraySystem> appindicator_tray(std::string app_identifier);

}  // namespace corvane::platform

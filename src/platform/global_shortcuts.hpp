#pragma once
// Key combinations that reach the program whichever window has the focus.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::platform {

// The page's form ("Shift+Control+N", "CommandOrControl+Alt+Space") in GTK's accelerator form
// ("<Shift><Control>N"). "CommandOrControl", "CmdOrCtrl" and "Ctrl" are Control; "Alt" and
// "Option" are Alt; "Super", "Meta" and "Command" are Super. Exactly one key, last.
[[nodiscard]] Result<std::string> gtk_accelerator(std::string_view shortcut);

class GlobalShortcuts {
public:
    virtual ~GlobalShortcuts() = default;
    // Grabs `accelerator` (GTK form); `pressed` runs on the main thread. A combination another
    // program holds is an error. Main thread.
    [[nodiscard]] virtual Result<void> grab(const std::string& accelerator, std::function<void()> pressed) = 0;
    virtual void ungrab(const std::string& accelerator) = 0;
};

// keybinder-3.0 on the X11 display; without one every grab fails with the reason.
[[nodiscard]] std::shared_ptr<GlobalShortcuts> keybinder_shortcuts();

}  // namespace corvane::platform

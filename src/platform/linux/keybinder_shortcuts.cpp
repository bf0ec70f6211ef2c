#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <keybinder.h>

#include <map>

#include "platform/global_shortcuts.hpp"

namespace corvane::platform {
namespace {

class KeybinderShortcuts final : public GlobalShortcuts {
public:
    ~KeybinderShortcuts() override {
        for (auto& [accel, fn] : bound_) keybinder_unbind_all(accel.c_str());
    }

    Result<void> grab(const std::string& accelerator, std::function<void()> pressed) override {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
            return fail("global shortcuts need an X11 display");
        }
        if (!initialised_) {
            keybinder_init();
            // The page names the keys it wants held, "Shift+Control+G" among them. keybinder's
            // default matches the symbol a press produces with the modifiers it did not use up:
            // Shift turns g into G and is used up, so the press arrives as Control+G and never
            // equals a binding that asks for Shift. Matched as key and modifiers, as pressed.
            keybinder_set_use_cooked_accelerators(FALSE);
            initialised_ = true;
        }
        if (bound_.contains(accelerator)) return fail("shortcut {} is already registered", accelerator);
        auto& slot = bound_[accelerator];
        slot = std::move(pressed);
        if (!keybinder_bind(accelerator.c_str(), &KeybinderShortcuts::on_key, &slot)) {
            bound_.erase(accelerator);
            return fail("shortcut {} is taken by another program or is not a valid key", accelerator);
        }
        return {};
    }

    void ungrab(const std::string& accelerator) override {
        auto it = bound_.find(accelerator);
        if (it == bound_.end()) return;
        keybinder_unbind_all(accelerator.c_str());
        bound_.erase(it);
    }

private:
    static void on_key(const char*, void* data) {
        auto* fn = static_cast<std::function<void()>*>(data);
        if (*fn) (*fn)();
    }

    bool initialised_ = false;
    std::map<std::string, std::function<void()>> bound_;  // node-based: slot addresses stay put
};

}  // namespace

std::shared_ptr<GlobalShortcuts> keybinder_shortcuts() { return std::make_shared<KeybinderShortcuts>(); }

}  // namespace corvane::platform

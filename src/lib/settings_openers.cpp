#include "lib/settings_openers.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "common/text.hpp"

namespace corvane::lib {
namespace {

struct Known {
    std::string_view desktop;  // as XDG_CURRENT_DESKTOP names it, lower case
    SettingsPage page;
    std::string_view program;
    std::array<std::string_view, 1> args;
};

constexpr std::array kKnown{
    Known{"gnome", SettingsPage::Microphone, "gnome-control-center", {"sound"}},
    Known{"gnome", SettingsPage::SystemAudio, "gnome-control-center", {"sound"}},
    Known{"gnome", SettingsPage::Accessibility, "gnome-control-center", {"universal-access"}},
    Known{"unity", SettingsPage::Microphone, "gnome-control-center", {"sound"}},
    Known{"unity", SettingsPage::SystemAudio, "gnome-control-center", {"sound"}},
    Known{"unity", SettingsPage::Accessibility, "gnome-control-center", {"universal-access"}},
    Known{"budgie", SettingsPage::Microphone, "gnome-control-center", {"sound"}},
    Known{"budgie", SettingsPage::SystemAudio, "gnome-control-center", {"sound"}},
    Known{"budgie", SettingsPage::Accessibility, "gnome-control-center", {"universal-access"}},
    Known{"kde", SettingsPage::Microphone, "systemsettings", {"kcm_pulseaudio"}},
    Known{"kde", SettingsPage::SystemAudio, "systemsettings", {"kcm_pulseaudio"}},
    Known{"kde", SettingsPage::Accessibility, "systemsettings", {"kcm_access"}},
    Known{"x-cinnamon", SettingsPage::Microphone, "cinnamon-settings", {"sound"}},
    Known{"x-cinnamon", SettingsPage::SystemAudio, "cinnamon-settings", {"sound"}},
    Known{"x-cinnamon", SettingsPage::Accessibility, "cinnamon-settings", {"universal-access"}},
    Known{"mate", SettingsPage::Microphone, "mate-volume-control", {"--page=input"}},
    Known{"mate", SettingsPage::SystemAudio, "mate-volume-control", {"--page=output"}},
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::optional<SettingsProgram> settings_program(SettingsPage page, std::string_view current_desktop,
                                                const std::function<bool(std::string_view)>& installed) {
    std::string_view rest = current_desktop;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto name = lower(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        for (const auto& k : kKnown) {
            if (k.desktop == name && k.page == page && installed(k.program)) {
                return SettingsProgram{std::string(k.program), {std::string(k.args[0])}};
            }
        }
    }
    // The sound server's volume control, on its input or output devices.
    if (page != SettingsPage::Accessibility && installed("pavucontrol")) {
        return SettingsProgram{"pavucontrol", {page == SettingsPage::Microphone ? "--tab=4" : "--tab=3"}};
    }
    return std::nullopt;
}

bool on_path(std::string_view program) {
    std::string path;
    if (!text::env_utf8("PATH", path)) return false;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) continue;
        const std::string candidate = std::string(dir) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace corvane::lib

#pragma once
// Which program opens a settings page on this desktop. The pages are the system's privacy pages
// on the platform the commands were made for; here the desktop's own sound settings stand in for
// the microphone and system-audio pages, and its accessibility settings for that page.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::lib {

enum class SettingsPage { Microphone, SystemAudio, Accessibility };

struct SettingsProgram {
    std::string program;  // found on PATH
    std::vector<std::string> args;
    bool operator==(const SettingsProgram&) const = default;
};

// The settings program for `page`: for the desktops `current_desktop` names (XDG_CURRENT_DESKTOP,
// names joined by colons, compared without regard to case), in their order, the first known one
// whose program `installed` finds; then, for the sound pages, the sound server's own volume
// control. None when no program is known for this desktop.
[[nodiscard]] std::optional<SettingsProgram> settings_program(SettingsPage page, std::string_view current_desktop,
                                                              const std::function<bool(std::string_view)>& installed);

// Whether `program` is an executable file in one of PATH's folders.
[[nodiscard]] bool on_path(std::string_view program);

}  // namespace corvane::lib

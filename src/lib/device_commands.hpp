#pragma once
// The small device, permission and window commands: audio device lists, the next recording's
// path, the permission queries (fixed answers here), the settings openers, the menu-bar
// commands (no menu bar on this platform), the text-recognition placeholder and the capture
// exclusion of windows.

#include <chrono>
#include <filesystem>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "common/error.hpp"
#include "lib/settings_openers.hpp"
#include "platform/audio_device.hpp"
#include "shell/app.hpp"
#include "shell/invocation.hpp"

namespace corvane::lib {

// Bodies for the command table.
[[nodiscard]] shell::Reply audio_list_devices(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_list_output_devices(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_get_recording_path(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_check_system_audio_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_request_system_audio_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_check_microphone_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] boost::asio::awaitable<shell::Reply> audio_request_microphone_permission(shell::Invocation, shell::App&);
[[nodiscard]] shell::Reply audio_check_full_disk_access_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply audio_open_full_disk_access_settings(const shell::Invocation&, shell::App&);
[[nodiscard]] boost::asio::awaitable<shell::Reply> audio_open_microphone_settings(shell::Invocation, shell::App&);
[[nodiscard]] boost::asio::awaitable<shell::Reply> audio_open_system_audio_settings(shell::Invocation, shell::App&);
[[nodiscard]] shell::Reply check_accessibility_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply request_accessibility_permission(const shell::Invocation&, shell::App&);
[[nodiscard]] boost::asio::awaitable<shell::Reply> open_accessibility_settings(shell::Invocation, shell::App&);
[[nodiscard]] shell::Reply set_menubar_text(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply set_menubar_menu_labels(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply capture_screen_text(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply set_content_protection(const shell::Invocation&, shell::App&);

// The pieces behind them, over explicit platform layers.
[[nodiscard]] shell::Reply device_names(platform::AudioHost& host, platform::Direction direction);
[[nodiscard]] shell::Reply recording_path(std::chrono::system_clock::time_point now,
                                          const Result<std::filesystem::path>& log_dir);
// Opens (and drops, unstarted) a float stream on the default capture device; the system asks
// for access on the first open. Every failure is ignored.
void touch_default_microphone(platform::AudioHost& host);

struct SettingsTarget {
    SettingsPage page;
    std::string_view start_failure;  // followed by the system's error text
    std::string_view unsuccessful;
};
inline constexpr SettingsTarget kMicrophoneSettings{SettingsPage::Microphone, "open microphone settings: ",
                                                    "open microphone settings returned non-zero"};
inline constexpr SettingsTarget kSystemAudioSettings{SettingsPage::SystemAudio, "open system settings: ",
                                                     "open system settings returned non-zero"};
inline constexpr SettingsTarget kAccessibilitySettings{SettingsPage::Accessibility, "open accessibility settings: ",
                                                       "open accessibility settings returned non-zero"};
// The failure, after the target's start-failure text, when this desktop has no known program.
inline constexpr std::string_view kNoSettingsProgram = "no settings program is known for this desktop";
// Runs the desktop's settings program for the target's page (settings_openers.hpp); the reply
// comes when it has ended, from the runtime.
[[nodiscard]] boost::asio::awaitable<shell::Reply> open_settings(const SettingsTarget& target);

// The window of `label`, if it is one of the application's windows; the rejection the page
// gets otherwise.
[[nodiscard]] std::expected<std::string, Json> resolve_calling_window(const shell::Invocation& inv, const shell::App& app);
// Excludes the window from screenshots and screen recordings where the system can; callers
// ignore the result.
Result<void> exclude_window_from_capture(std::string_view label);

}  // namespace corvane::lib

#include "lib/commands.hpp"

#include <vector>

#include "lib/device_commands.hpp"

namespace corvane::lib {

std::span<const CommandSpec> command_table() {
    // Commands are added here as their bodies are built, each with its mode.
    static const std::vector<CommandSpec> table = {
        {"audio_list_devices", CommandMode::Inline, audio_list_devices, {}},
        {"audio_list_output_devices", CommandMode::Inline, audio_list_output_devices, {}},
        {"audio_get_recording_path", CommandMode::Inline, audio_get_recording_path, {}},
        {"audio_check_system_audio_permission", CommandMode::Inline, audio_check_system_audio_permission, {}},
        {"audio_request_system_audio_permission", CommandMode::Inline, audio_request_system_audio_permission, {}},
        {"audio_check_microphone_permission", CommandMode::Inline, audio_check_microphone_permission, {}},
        {"audio_request_microphone_permission", CommandMode::Inline, audio_request_microphone_permission, {}},
        {"audio_check_full_disk_access_permission", CommandMode::Inline, audio_check_full_disk_access_permission, {}},
        {"audio_open_full_disk_access_settings", CommandMode::Inline, audio_open_full_disk_access_settings, {}},
        {"audio_open_microphone_settings", CommandMode::Inline, audio_open_microphone_settings, {}},
        {"audio_open_system_audio_settings", CommandMode::Inline, audio_open_system_audio_settings, {}},
        {"check_accessibility_permission", CommandMode::Inline, check_accessibility_permission, {}},
        {"request_accessibility_permission", CommandMode::Inline, request_accessibility_permission, {}},
        {"open_accessibility_settings", CommandMode::Inline, open_accessibility_settings, {}},
        {"set_menubar_text", CommandMode::Inline, set_menubar_text, {}},
        {"set_menubar_menu_labels", CommandMode::Inline, set_menubar_menu_labels, {}},
        {"read_ipc_token", CommandMode::Inline, read_ipc_token, {}},
        {"capture_screen_text", CommandMode::Inline, capture_screen_text, {}},
        {"set_content_protection", CommandMode::Inline, set_content_protection, {}},
    };
    return table;
}

bool dispatch_command(shell::Invocation& invocation, shell::App& app) {
    return dispatch(command_table(), invocation, app);
}

}  // namespace corvane::lib

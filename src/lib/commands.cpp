#include "lib/commands.hpp"

#include <vector>

#include "audio/audio_commands.hpp"
#include "lib/capture_host.hpp"
#include "lib/command_args.hpp"
#include "lib/command_error.hpp"
#include "lib/daemon_commands.hpp"
#include "lib/device_commands.hpp"
#include "lib/meeting_commands.hpp"

namespace corvane::lib {
namespace {

namespace net = boost::asio;

shell::Reply capture_unavailable() {
    return std::unexpected(
        serialize_command_error({"audio capture is not available in this build", CommandErrorKind::Unknown}));
}

net::awaitable<shell::Reply> audio_start(shell::Invocation inv, shell::App& app) {
    auto config = arg<audio::CaptureConfig>(inv, "config");
    if (!config) co_return std::unexpected(config.error());
    auto host = capture_host(app);
    if (!host) co_return capture_unavailable();
    auto error = co_await audio::audio_start(std::move(*host), std::move(*config));
    if (error) co_return std::unexpected(serialize_command_error({*error, CommandErrorKind::Unknown}));
    co_return Json(nullptr);
}

net::awaitable<shell::Reply> audio_stop(shell::Invocation, shell::App& app) {
    if (auto host = capture_host(app)) co_await audio::audio_stop(std::move(*host));
    co_return Json(nullptr);
}

net::awaitable<shell::Reply> audio_send_control(shell::Invocation inv, shell::App& app) {
    auto message = arg<Json>(inv, "message");
    if (!message) co_return std::unexpected(message.error());
    // A named host even when there is none: gcc 12 destroys a braced temporary in a co_await
    // expression twice, and this one owns the state's shared pointers.
    auto host = capture_host(app);
    audio::CaptureHost target = host ? std::move(*host) : audio::CaptureHost{};
    co_await audio::audio_send_control(std::move(target), std::move(*message));
    co_return Json(nullptr);
}

}  // namespace

std::span<const CommandSpec> command_table() {
    // Commands are added here as their bodies are built, each with its mode.
    static const std::vector<CommandSpec> table = {
        {"audio_list_devices", CommandMode::Inline, audio_list_devices, {}},
        {"audio_list_output_devices", CommandMode::Inline, audio_list_output_devices, {}},
        {"audio_get_recording_path", CommandMode::Inline, audio_get_recording_path, {}},
        {"audio_check_system_audio_permission", CommandMode::Inline, audio_check_system_audio_permission, {}},
        {"audio_request_system_audio_permission", CommandMode::Inline, audio_request_system_audio_permission, {}},
        {"audio_check_microphone_permission", CommandMode::Inline, audio_check_microphone_permission, {}},
        {"audio_request_microphone_permission", CommandMode::Task, {}, audio_request_microphone_permission},
        {"audio_check_full_disk_access_permission", CommandMode::Inline, audio_check_full_disk_access_permission, {}},
        {"audio_open_full_disk_access_settings", CommandMode::Inline, audio_open_full_disk_access_settings, {}},
        {"audio_open_microphone_settings", CommandMode::Task, {}, audio_open_microphone_settings},
        {"audio_open_system_audio_settings", CommandMode::Task, {}, audio_open_system_audio_settings},
        {"check_accessibility_permission", CommandMode::Inline, check_accessibility_permission, {}},
        {"request_accessibility_permission", CommandMode::Inline, request_accessibility_permission, {}},
        {"open_accessibility_settings", CommandMode::Task, {}, open_accessibility_settings},
        {"set_menubar_text", CommandMode::Inline, set_menubar_text, {}},
        {"set_menubar_menu_labels", CommandMode::Inline, set_menubar_menu_labels, {}},
        {"read_ipc_token", CommandMode::Inline, read_ipc_token, {}},
        {"get_daemon_repair_status", CommandMode::Inline, get_daemon_repair_status, {}},
        {"repair_installation", CommandMode::Task, {}, repair_installation},
        {"request_daemon_logout", CommandMode::Task, {}, request_daemon_logout},
        {"forward_deep_link_to_daemon", CommandMode::Task, {}, forward_deep_link_to_daemon},
        {"audio_start", CommandMode::Task, {}, audio_start},
        {"audio_stop", CommandMode::Task, {}, audio_stop},
        {"audio_send_control", CommandMode::Task, {}, audio_send_control},
        {"capture_screen_text", CommandMode::Inline, capture_screen_text, {}},
        {"set_content_protection", CommandMode::Inline, set_content_protection, {}},
        {"start_meeting_detection", CommandMode::Inline, start_meeting_detection, {}},
        {"stop_meeting_detection", CommandMode::Inline, stop_meeting_detection, {}},
        {"get_active_meeting_apps", CommandMode::Inline, get_active_meeting_apps, {}},
    };
    return table;
}

bool dispatch_command(shell::Invocation& invocation, shell::App& app) {
    return dispatch(command_table(), invocation, app);
}

}  // namespace corvane::lib

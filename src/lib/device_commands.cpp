#include "lib/device_commands.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "audio/record/artifact_names.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "lib/command_args.hpp"
#include "lib/command_error.hpp"
#include "lib/targets.hpp"
#include "platform/backends.hpp"
#include "shell/paths.hpp"

extern char** environ;

namespace corvane::lib {
namespace {

std::unexpected<Json> unknown(std::string message) {
    return std::unexpected(serialize_command_error({std::move(message), CommandErrorKind::Unknown}));
}

// The permission states as the system reports them; only Authorized occurs here.
enum class PermissionStatus { Authorized = 0, Denied = 1, Unknown = 2 };

std::string_view permission_name(PermissionStatus s) {
    switch (s) {
        case PermissionStatus::Authorized: return "Authorized";
        case PermissionStatus::Denied: return "Denied";
        case PermissionStatus::Unknown: return "Unknown";
    }
    return "Unknown";
}

// Starts `program` (searched on PATH) with its arguments, its standard input and output on the
// null device so that it cannot read or write the host's own streams.
Result<pid_t> start_program(const SettingsProgram& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{program.program};
    words.insert(words.end(), program.args.begin(), program.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return fail("{}", std::strerror(rc));
    return pid;
}

Result<int> reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return fail("{}", std::strerror(errno));
    }
    return status;
}

// Waits for the child's end without holding a thread: the opener may take as long as it likes
// (a settings program that stays open until closed) while the runtime goes on with other work.
boost::asio::awaitable<Result<int>> wait_program(pid_t pid) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) co_return reap(pid);  // kernels before 5.3
    boost::asio::posix::stream_descriptor exited(co_await boost::asio::this_coro::executor, fd);
    boost::system::error_code ec;
    co_await exited.async_wait(boost::asio::posix::stream_descriptor::wait_read,
                               boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    co_return reap(pid);
}

shell::Reply null_reply() { return Json(nullptr); }

}  // namespace

shell::Reply device_names(platform::AudioHost& host, platform::Direction direction) {
    auto devices = direction == platform::Direction::Capture ? platform::input_devices(host)
                                                             : platform::output_devices(host);
    if (!devices) return unknown(devices.error().message());
    Json names = Json::array();
    for (const auto& device : *devices) {
        if (auto name = device->name()) names.push_back(*name);
    }
    return names;
}

shell::Reply recording_path(std::chrono::system_clock::time_point now, const Result<std::filesystem::path>& log_dir) {
    const std::string stamp = audio::meeting_stamp(now);
    if (!log_dir) return unknown("app log dir: " + log_dir.error().message());
    return Json((*log_dir / audio::recording_file_name(stamp)).string());
}

void touch_default_microphone(platform::AudioHost& host) {
    auto device = host.default_input_device();
    if (!device) return;
    auto format = device->default_input_format();
    if (!format) return;
    auto stream = device->build_input_stream(
        platform::StreamConfig{format->channels, format->sample_rate},
        std::function<void(std::span<const float>)>([](std::span<const float>) {}), [](const Error&) {});
    (void)stream;  // dropped unstarted
}

boost::asio::awaitable<shell::Reply> open_settings(const SettingsTarget& target) {
    std::string desktop;
    (void)text::env_utf8("XDG_CURRENT_DESKTOP", desktop);
    const auto program = settings_program(target.page, desktop, on_path);
    if (!program) co_return unknown(std::string(target.start_failure) + std::string(kNoSettingsProgram));
    auto pid = start_program(*program);
    if (!pid) co_return unknown(std::string(target.start_failure) + pid.error().message());
    auto status = co_await wait_program(*pid);
    if (!status) co_return unknown(std::string(target.start_failure) + status.error().message());
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) co_return unknown(std::string(target.unsuccessful));
    co_return null_reply();
}

std::expected<std::string, Json> resolve_calling_window(const shell::Invocation& inv, const shell::App& app) {
    const auto* config = app.context().config;
    if (config != nullptr) {
        for (const auto& w : config->windows) {
            if (w.label == inv.window) return inv.window;
        }
    }
    return std::unexpected(Json("current webview is not a WebviewWindow"));
}

Result<void> exclude_window_from_capture(std::string_view label) {
    auto display = platform::backends().display;
    if (!display) return {};
    return display->exclude_from_capture(label);
}

// The command bodies.

shell::Reply audio_list_devices(const shell::Invocation&, shell::App&) {
    return device_names(*platform::backends().audio, platform::Direction::Capture);
}

shell::Reply audio_list_output_devices(const shell::Invocation&, shell::App&) {
    return device_names(*platform::backends().audio, platform::Direction::Playback);
}

shell::Reply audio_get_recording_path(const shell::Invocation&, shell::App&) {
    return recording_path(std::chrono::system_clock::now(), shell::app_log_dir());
}

shell::Reply audio_check_system_audio_permission(const shell::Invocation&, shell::App&) {
    log::info(kAudioLogTarget, "[audio_permission] TCC preflight → {}", permission_name(PermissionStatus::Authorized));
    return Json(1);
}

shell::Reply audio_request_system_audio_permission(const shell::Invocation&, shell::App&) {
    log::info(kAudioLogTarget, "[audio_permission] TCC request returned already_granted={}", false);
    return Json(false);
}

shell::Reply audio_check_microphone_permission(const shell::Invocation&, shell::App&) { return Json(1); }

boost::asio::awaitable<shell::Reply> audio_request_microphone_permission(shell::Invocation, shell::App&) {
    // Opening the device talks to the sound server, which may be slow or stalled: that runs on
    // a thread of its own (each of its waits bounded), and the reply waits for it without
    // holding the main thread or a worker. The thread holds nothing of the runtime, which may
    // be gone by the time it ends.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done, host = platform::backends().audio] {
        if (host) touch_default_microphone(*host);
        done->store(true);
    }).detach();
    boost::asio::steady_timer poll(co_await boost::asio::this_coro::executor);
    while (!done->load()) {
        poll.expires_after(std::chrono::milliseconds(10));
        boost::system::error_code ec;
        co_await poll.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    }
    co_return Json(true);
}

shell::Reply audio_check_full_disk_access_permission(const shell::Invocation&, shell::App&) { return Json(1); }

shell::Reply audio_open_full_disk_access_settings(const shell::Invocation&, shell::App&) { return null_reply(); }

boost::asio::awaitable<shell::Reply> audio_open_microphone_settings(shell::Invocation, shell::App&) {
    return open_settings(kMicrophoneSettings);
}

boost::asio::awaitable<shell::Reply> audio_open_system_audio_settings(shell::Invocation, shell::App&) {
    return open_settings(kSystemAudioSettings);
}

shell::Reply check_accessibility_permission(const shell::Invocation&, shell::App&) { return Json(1); }

shell::Reply request_accessibility_permission(const shell::Invocation&, shell::App&) { return Json(true); }

boost::asio::awaitable<shell::Reply> open_accessibility_settings(shell::Invocation, shell::App&) {
    return open_settings(kAccessibilitySettings);
}

shell::Reply set_menubar_text(const shell::Invocation& inv, shell::App&) {
    // Decoded for the rejections; there is no menu bar to show them in.
    if (auto text = arg<std::string>(inv, "text"); !text) return std::unexpected(text.error());
    if (auto recording = arg<bool>(inv, "isRecording"); !recording) return std::unexpected(recording.error());
    return null_reply();
}

shell::Reply set_menubar_menu_labels(const shell::Invocation& inv, shell::App&) {
    for (const char* key : {"openAssistant", "settings", "checkForUpdates", "quit"}) {
        if (auto label = arg<std::string>(inv, key); !label) return std::unexpected(label.error());
    }
    return null_reply();
}

shell::Reply capture_screen_text(const shell::Invocation&, shell::App&) {
    return Json("Native OCR not yet implemented — use daemon screenshot path");
}

shell::Reply set_content_protection(const shell::Invocation& inv, shell::App& app) {
    auto label = resolve_calling_window(inv, app);
    if (!label) return std::unexpected(label.error());
    // "main" stays capturable; the other windows are excluded where the system can.
    if (*label != "main") (void)exclude_window_from_capture(*label);
    return null_reply();
}

}  // namespace corvane::lib

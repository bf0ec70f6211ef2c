#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "common/log.hpp"
#include "env_scope.hpp"
#include "lib/command_args.hpp"
#include "lib/commands.hpp"
#include "lib/device_commands.hpp"
#include "lib/settings_openers.hpp"
#include "lib/targets.hpp"
#include "log_capture.hpp"
#include "platform/backends.hpp"
#include "platform/fake/fake_audio_host.hpp"
#include "platform/fake/fake_endpoints.hpp"
#include "temp_dir.hpp"
#include "test_host.hpp"

namespace corvane::lib {
namespace {

namespace fs = std::filesystem;
using platform::Direction;
using platform::SampleType;
using platform::StreamFormat;
using platform::fake::FakeAudioHost;
using platform::fake::FakeDevice;
using corvane::testing::TempDir;

std::shared_ptr<FakeDevice> device(Direction d, std::string name) {
    return std::make_shared<FakeDevice>(d, std::move(name), StreamFormat{2, 48000, SampleType::F32});
}

Json unknown_error(const std::string& message) { return Json{{"kind", "unknown"}, {"message", message}}; }

shell::Reply ok(Json v) { return shell::Reply(std::move(v)); }
shell::Reply rejected(Json v) { return std::unexpected(std::move(v)); }

TEST(DeviceCommands, ListsKeepTheirDirectionTheSystemOrderAndDuplicates) {
    auto host = std::make_shared<FakeAudioHost>();
    auto unqueryable = device(Direction::Capture, "Broken");
    unqueryable->formats = std::unexpected(Error("formats unavailable"));
    auto formatless = device(Direction::Capture, "Formatless");
    formatless->formats = std::vector<StreamFormat>{};
    auto nameless = device(Direction::Capture, "?");
    nameless->name_result = std::unexpected(Error("no name"));
    host->device_list = {device(Direction::Capture, "Mic A"), device(Direction::Playback, "Speakers"), unqueryable,
                         formatless, nameless, device(Direction::Capture, "Mic B"),
                         device(Direction::Playback, "HDMI"), device(Direction::Capture, "Mic A")};
    platform::install_backends({host, nullptr, nullptr, nullptr});
    testing::TestApp t(dispatch_command);

    EXPECT_EQ(t.call("audio_list_devices"), ok(Json{"Mic A", "Mic B", "Mic A"}));
    EXPECT_EQ(t.call("audio_list_output_devices"), ok(Json{"Speakers", "HDMI"}));

    host->device_list.clear();
    EXPECT_EQ(t.call("audio_list_devices"), ok(Json::array()));
    EXPECT_EQ(t.call("audio_list_output_devices"), ok(Json::array()));

    host->list_error = Error("pa_context_connect: Connection refused");
    EXPECT_EQ(t.call("audio_list_devices"), rejected(unknown_error("pa_context_connect: Connection refused")));
    EXPECT_EQ(t.call("audio_list_output_devices"), rejected(unknown_error("pa_context_connect: Connection refused")));
}

TEST(DeviceCommands, RecordingPathIsNamedAfterTheMinuteAndCreatesNothing) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 6;
    tm.tm_mday = 3;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 41;
    tm.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    EXPECT_EQ(recording_path(when, fs::path("/logs")), ok(Json("/logs/meeting-07-03-09-05.wav")));
    EXPECT_EQ(recording_path(when, std::unexpected(Error("no home folder"))),
              rejected(unknown_error("app log dir: no home folder")));

    TempDir dir;
    testing::EnvScope env{{"XDG_DATA_HOME", dir.path().string()}};
    testing::TestApp t(dispatch_command);
    auto first = t.call("audio_get_recording_path");
    ASSERT_TRUE(first && first->is_string());
    const fs::path p = first->get<std::string>();
    EXPECT_EQ(p.parent_path(), dir.path() / "com.corvane.desktop" / "logs");
    EXPECT_TRUE(p.filename().string().starts_with("meeting-"));
    EXPECT_EQ(p.extension(), ".wav");
    EXPECT_FALSE(fs::exists(p.parent_path()));
}

TEST(DeviceCommands, PermissionAnswersAreFixedAndTwoAreLogged) {
    testing::LogCapture logs;
    testing::TestApp t(dispatch_command);
    const std::pair<const char*, Json> answers[] = {
        {"audio_check_system_audio_permission", 1},   {"audio_request_system_audio_permission", false},
        {"audio_check_microphone_permission", 1},     {"audio_check_full_disk_access_permission", 1},
        {"check_accessibility_permission", 1},        {"request_accessibility_permission", true},
        {"audio_open_full_disk_access_settings", nullptr},
        {"capture_screen_text", "Native OCR not yet implemented — use daemon screenshot path"},
    };
    for (const auto& [cmd, value] : answers) EXPECT_EQ(t.call(cmd), ok(value)) << cmd;
    EXPECT_EQ(logs.messages(corvane::log::Level::Info, kAudioLogTarget),
              (std::vector<std::string>{"[audio_permission] TCC preflight → Authorized",
                                        "[audio_permission] TCC request returned already_granted=false"}));
}

TEST(DeviceCommands, MicrophoneRequestOpensAndDropsAStreamAndAlwaysSaysTrue) {
    auto host = std::make_shared<FakeAudioHost>();
    auto mic = std::make_shared<FakeDevice>(Direction::Capture, "Mic", StreamFormat{1, 44100, SampleType::I16});
    host->default_input = mic;
    platform::install_backends({host, nullptr, nullptr, nullptr});
    testing::TestApp t(dispatch_command);

    EXPECT_EQ(t.call("audio_request_microphone_permission"), ok(true));
    EXPECT_EQ(mic->streams_built(), 1);
    EXPECT_EQ(mic->last_callback_type(), SampleType::F32);
    EXPECT_EQ(mic->last_config()->sample_rate, 44100U);
    EXPECT_EQ(mic->last_config()->channels, 1);
    EXPECT_FALSE(mic->playing());
    EXPECT_TRUE(mic->wait_until_released(std::chrono::milliseconds(0)));

    mic->build_error = Error("device busy");
    EXPECT_EQ(t.call("audio_request_microphone_permission"), ok(true));
    mic->default_format = std::unexpected(Error("no format"));
    EXPECT_EQ(t.call("audio_request_microphone_permission"), ok(true));
    host->default_input = nullptr;
    EXPECT_EQ(t.call("audio_request_microphone_permission"), ok(true));
    EXPECT_EQ(mic->streams_built(), 1);
}

// On a GNOME desktop the openers run its settings program on the page of each (never a
// platform's own settings address); without a program known for the desktop they answer so.
TEST(DeviceCommands, SettingsOpenersRunTheDesktopsSettingsProgramAndReportItsFailures) {
    TempDir bin;
    const fs::path args_file = bin.path() / "args";
    const fs::path script = bin.path() / "gnome-control-center";
    testing::EnvScope env{
        {"PATH", bin.path().string()}, {"OPEN_ARGS_FILE", args_file.string()}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}};
    testing::TestApp t(dispatch_command);

    struct Case {
        const char* cmd;
        const SettingsTarget& target;
        const char* page;
    };
    const Case cases[] = {{"audio_open_microphone_settings", kMicrophoneSettings, "sound"},
                          {"audio_open_system_audio_settings", kSystemAudioSettings, "sound"},
                          {"open_accessibility_settings", kAccessibilitySettings, "universal-access"}};
    for (const auto& c : cases) {
        fs::remove(script);
        EXPECT_EQ(t.call(c.cmd), rejected(unknown_error(std::string(c.target.start_failure) + std::string(kNoSettingsProgram))))
            << c.cmd;
        for (const int code : {0, 3}) {
            std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$OPEN_ARGS_FILE\"\nexit " << code << "\n";
            fs::permissions(script, fs::perms::owner_all);
            auto reply = t.call(c.cmd);
            if (code == 0) {
                EXPECT_EQ(reply, ok(nullptr)) << c.cmd;
            } else {
                EXPECT_EQ(reply, rejected(unknown_error(std::string(c.target.unsuccessful)))) << c.cmd;
            }
            std::ifstream in(args_file);
            std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(seen, std::string("1|") + c.page) << c.cmd;
        }
    }
}

TEST(SettingsPrograms, TheDesktopsOwnProgramThenTheVolumeControlElseNone) {
    using P = SettingsProgram;
    const std::vector<std::string> everything{"gnome-control-center", "systemsettings", "cinnamon-settings",
                                              "mate-volume-control", "pavucontrol"};
    struct Case {
        SettingsPage page;
        const char* desktop;
        std::vector<std::string> installed;
        std::optional<P> chosen;
    };
    const Case cases[] = {
        {SettingsPage::Microphone, "GNOME", everything, P{"gnome-control-center", {"sound"}}},
        {SettingsPage::Accessibility, "ubuntu:GNOME", everything, P{"gnome-control-center", {"universal-access"}}},
        {SettingsPage::SystemAudio, "KDE", everything, P{"systemsettings", {"kcm_pulseaudio"}}},
        {SettingsPage::Accessibility, "kde", everything, P{"systemsettings", {"kcm_access"}}},
        {SettingsPage::Microphone, "X-Cinnamon", everything, P{"cinnamon-settings", {"sound"}}},
        {SettingsPage::Microphone, "MATE", everything, P{"mate-volume-control", {"--page=input"}}},
        // The first named desktop whose program is there.
        {SettingsPage::Microphone, "KDE:GNOME", {"gnome-control-center"}, P{"gnome-control-center", {"sound"}}},
        // No program of the desktop: the volume control, on input or output devices.
        {SettingsPage::Microphone, "GNOME", {"pavucontrol"}, P{"pavucontrol", {"--tab=4"}}},
        {SettingsPage::SystemAudio, "XFCE", everything, P{"pavucontrol", {"--tab=3"}}},
        {SettingsPage::Microphone, "", {"pavucontrol"}, P{"pavucontrol", {"--tab=4"}}},
        // Nothing known.
        {SettingsPage::Accessibility, "XFCE", everything, std::nullopt},
        {SettingsPage::Accessibility, "MATE", everything, std::nullopt},
        {SettingsPage::Microphone, "GNOME", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto installed = [&c](std::string_view p) {
            return std::find(c.installed.begin(), c.installed.end(), p) != c.installed.end();
        };
        EXPECT_EQ(settings_program(c.page, c.desktop, installed), c.chosen) << c.desktop << " page " << static_cast<int>(c.page);
    }
}

TEST(DeviceCommands, ASettingsOpenerThatTakesLongDoesNotHoldUpOtherCommands) {
    TempDir bin;
    const fs::path release = bin.path() / "release";
    const fs::path script = bin.path() / "gnome-control-center";
    testing::EnvScope env{
        {"PATH", bin.path().string()}, {"OPEN_RELEASE_FILE", release.string()}, {"XDG_CURRENT_DESKTOP", "GNOME"}};
    // Stays open until the test lets it go (or gives up after a minute, failing the command).
    std::ofstream(script) << "#!/bin/sh\ni=0\nwhile [ ! -e \"$OPEN_RELEASE_FILE\" ]; do\n"
                             "  i=$((i+1)); [ $i -gt 600 ] && exit 7; sleep 0.1\ndone\nexit 0\n";
    fs::permissions(script, fs::perms::owner_all);
    testing::TestApp t(dispatch_command);

    auto opener = std::make_shared<testing::CapturingResponder>([h = t.host] { h->post_main([] {}); });
    shell::Invocation inv;
    inv.cmd = "open_accessibility_settings";
    inv.window = "main";
    inv.responder = opener;
    t.host->post_main([&t, inv = std::move(inv)]() mutable { t.app->handle_invocation(std::move(inv)); });

    EXPECT_EQ(t.call("check_accessibility_permission"), ok(1));
    EXPECT_FALSE(opener->get().has_value()) << "the opener's reply came before the program ended";

    std::ofstream(release) << "go\n";
    ASSERT_TRUE(t.host->pump_until([&] { return opener->get().has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(*opener->get(), ok(nullptr));
}

TEST(DeviceCommands, MenuBarCommandsDecodeTheirArgumentsAndChangeNothing) {
    testing::TestApp t(dispatch_command);
    EXPECT_EQ(t.call("set_menubar_text", Json{{"text", "Recording 00:12"}, {"isRecording", true}}), ok(nullptr));
    EXPECT_EQ(t.call("set_menubar_text", Json{{"text", "x"}}),
              rejected(Json(missing_key_text("set_menubar_text", "isRecording"))));
    auto bad_text = t.call("set_menubar_text", Json{{"text", 5}, {"isRecording", false}});
    ASSERT_FALSE(bad_text);
    EXPECT_TRUE(bad_text.error().get<std::string>().starts_with("invalid args `text` for command `set_menubar_text`: "));

    const Json labels{{"openAssistant", "Open"}, {"settings", "Settings"}, {"checkForUpdates", "Updates"}, {"quit", "Quit"}};
    EXPECT_EQ(t.call("set_menubar_menu_labels", labels), ok(nullptr));
    Json no_settings = labels;
    no_settings.erase("settings");
    no_settings["quit"] = 1;
    EXPECT_EQ(t.call("set_menubar_menu_labels", no_settings),
              rejected(Json(missing_key_text("set_menubar_menu_labels", "settings"))));
}

TEST(DeviceCommands, ContentProtectionExcludesEveryWindowButMain) {
    auto display = std::make_shared<platform::fake::FakeDisplayAffinity>(fail("unsupported"));
    platform::install_backends({nullptr, nullptr, nullptr, display});
    testing::TestApp t(dispatch_command);
    EXPECT_EQ(t.call("set_content_protection", Json::object(), "hud"), ok(nullptr));
    EXPECT_EQ(t.call("set_content_protection", Json::object(), "main"), ok(nullptr));
    EXPECT_EQ(t.call("set_content_protection", Json::object(), "pill"), ok(nullptr));
    EXPECT_EQ(display->excluded(), (std::vector<std::string>{"hud", "pill"}));
    EXPECT_EQ(t.call("set_content_protection", Json::object(), "devtools"),
              rejected(Json("current webview is not a WebviewWindow")));
    EXPECT_EQ(t.call("set_content_protection", Json::object(), ""),
              rejected(Json("current webview is not a WebviewWindow")));
    EXPECT_EQ(display->excluded().size(), 2U);
}

TEST(DeviceCommands, X11CannotExcludeWindowsFromCapture) {
    auto linux_display = platform::linux_backends().display;
    auto r = linux_display->exclude_from_capture("hud");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unsupported");
}

}  // namespace
}  // namespace corvane::lib

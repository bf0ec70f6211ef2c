// The settings view in the real program, signed in at both stand-ins, over a sound server of the
// test's own (scripts/pulse-test-server) whose default microphone is a second one, named like
// another: the About tab reads the program's version; the Permissions tab lists the server's
// defaults first, shows them chosen while nothing is stored and sends a choice to the daemon.

#include <algorithm>
#include <filesystem>
#include <iterator>

#include <gtest/gtest.h>

#include "detection_test_support.hpp"
#include "driven_program.hpp"
#include "process.hpp"
#include "signed_in_stand_ins.hpp"
#include "temp_dir.hpp"
#include "xvfb.hpp"

namespace corvane::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto is_true = [](const Json& v) { return v == true; };

class SignedInSettings : public ::testing::Test {
protected:
    void SetUp() override {
        const auto port = origin_port(CORVANE_API_ORIGIN);
        if (!port) GTEST_SKIP() << "no stand-in port in " << CORVANE_API_ORIGIN;
        CORVANE_NEED(pulse.up(), "no PulseAudio server could be started");
        // Two microphones of one name; the second, behind a feed of its own, is the default.
        pulse.pactl({"load-module", "module-null-sink", "sink_name=twin_feed", "rate=48000", "channels=1",
                     "sink_properties=device.description=Twin_Feed"});
        pulse.pactl({"load-module", "module-remap-source", "source_name=twin_a", "master=vmic_sink.monitor",
                     "channels=1", "source_properties=device.description=Twin_Microphone"});
        pulse.pactl({"load-module", "module-remap-source", "source_name=twin_b", "master=twin_feed.monitor",
                     "channels=1", "source_properties=device.description=Twin_Microphone"});
        pulse.pactl({"load-module", "module-null-sink", "sink_name=vdesk", "sink_properties=device.description=Desk_Speaker"});
        pulse.pactl({"set-default-source", "twin_b"});
        pulse.pactl({"set-default-sink", "vdesk"});

        env = testing::program_environment(dir.path().string(), xvfb.display());
        // This test's own sound server, in place of the shared one scripts/test exports.
        testing::set_variable(env, "PULSE_SERVER", pulse.server());
        stand_ins.emplace(dir.path(), env, *port, "ada@example.com");
        if (auto missing = stand_ins->not_ready()) FAIL() << *missing;
        program.emplace(env, (dir.path() / "webdriver.log").string(), std::vector<std::string>{"--automation"});
        ASSERT_TRUE(program->ok());
        program->driver().switch_to(program->by_label().at("main"));
    }

    // From the sidebar into Settings, then the tab `tab` ("group:tab").
    ::testing::AssertionResult open_tab(const std::string& tab) {
        auto& driver = program->driver();
        if (driver.poll("return !!document.querySelector('.app-shell [data-workspace]');", is_true, 120s) != true) {
            return ::testing::AssertionFailure() << "the application shell never showed\n" << stand_ins->context();
        }
        if (driver.poll(click_script(".sidebar [data-panel=\"settings\"]"), is_true) != true) {
            return ::testing::AssertionFailure() << "no Settings entry in the sidebar";
        }
        if (driver.poll(click_script("[data-tab=\"" + tab + "\"]"), is_true) != true) {
            return ::testing::AssertionFailure() << "no settings tab " << tab;
        }
        return ::testing::AssertionSuccess();
    }

    Xvfb xvfb;
    testing::TempDir dir;
    testing::PrivatePulse pulse{dir.path() / "sound"};
    std::vector<std::string> env;
    std::optional<SignedInStandIns> stand_ins;
    std::optional<DrivenProgram> program;
};

TEST_F(SignedInSettings, AboutReadsTheProgramsVersion) {
    ASSERT_TRUE(open_tab("profile:about"));
    const auto text = program->driver().poll(
        "const v = document.querySelector('[data-tab=\"about\"] [data-version]'); return v ? v.textContent : null;",
        [](const Json& v) { return v == "Version 0.2.0-64"; }, 60s);
    EXPECT_EQ(text, "Version 0.2.0-64");
}

// The control a settings field's label names, in the Permissions tab.
std::string field_control(const std::string& label) {
    return "const l = [...document.querySelectorAll('[data-tab=\"audio\"] label')].find(l => l.textContent.trim() === '" +
           label + "'); const c = l ? document.getElementById(l.htmlFor) : null;";
}

TEST_F(SignedInSettings, PermissionsListTheDefaultFirstShowItChosenAndSendAChoiceToTheDaemon) {
    ASSERT_TRUE(open_tab("profile:audio"));
    auto& driver = program->driver();
    const auto input = field_control("Input Device");
    const auto output = field_control("Output Device");
    // Nothing stored yet: each field shows its first entry, the system's default.
    EXPECT_EQ(driver.poll(input + " return c ? c.textContent.trim() : null;",
                          [](const Json& v) { return v == "Twin_Microphone"; }, 60s),
              "Twin_Microphone");
    EXPECT_EQ(driver.poll(output + " return c ? c.textContent.trim() : null;",
                          [](const Json& v) { return v == "Desk_Speaker"; }, 60s),
              "Desk_Speaker");

    // Opened, the input list shows the default first and both microphones of that name.
    const auto options = driver.poll(
        input + " if (!c) return null;"
                " const o = [...document.querySelectorAll('[role=\"option\"]')].map(o => o.textContent.trim());"
                " if (o.length) return o;"
                " c.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
                " return null;",
        [](const Json& v) { return v.is_array(); }, 60s);
    EXPECT_EQ(options, Json({"Twin_Microphone", "Virtual_Microphone", "Twin_Microphone"}));

    // Choosing the virtual microphone stores it in the daemon's settings.
    ASSERT_EQ(driver.poll("const o = [...document.querySelectorAll('[role=\"option\"]')]"
                          ".find(o => o.textContent.trim() === 'Virtual_Microphone'); if (!o) return false; o.click(); return true;",
                          is_true),
              true);
    const auto is_choice = [](const Json& line) {
        return line.value("event", "") == "message" && line.contains("message") &&
               line["message"].value("type", "") == "settings:set" && line["message"].value("key", "") == "mic_device";
    };
    const auto record = stand_ins->daemon_record_until(
        [&](const std::vector<Json>& lines) { return std::ranges::any_of(lines, is_choice); });
    std::vector<Json> choices;
    std::ranges::copy_if(record, std::back_inserter(choices), is_choice);
    ASSERT_EQ(choices.size(), 1U) << stand_ins->context();
    EXPECT_EQ(choices[0]["message"]["value"], "Virtual_Microphone");
    EXPECT_EQ(driver.poll(input + " return c ? c.textContent.trim() : null;",
                          [](const Json& v) { return v == "Virtual_Microphone"; }, 60s),
              "Virtual_Microphone");
}

// What the device and permission commands answer the page, through its own bridge: the lists as
// the Permissions tab reads them, the server's defaults first and equal names kept apart.
TEST_F(SignedInSettings, ThePageGetsTheDeviceListsWithTheDefaultsFirst) {
    const auto answers = program->await_in(
        "main",
        "Promise.all([window.__CORVANE__.invoke('audio_list_devices'),"
        " window.__CORVANE__.invoke('audio_list_output_devices'),"
        " window.__CORVANE__.invoke('audio_check_microphone_permission')])");
    ASSERT_TRUE(answers.contains("ok")) << answers.dump();
    EXPECT_EQ(answers["ok"][0], Json({"Twin_Microphone", "Virtual_Microphone", "Twin_Microphone"}));
    EXPECT_EQ(answers["ok"][1], Json({"Desk_Speaker", "Virtual_Speaker", "Virtual_Mic_Feed", "Twin_Feed"}));
    EXPECT_EQ(answers["ok"][2], 1);

    // The user makes the virtual microphone the system's default: the next refresh says so.
    pulse.pactl({"set-default-source", "vmic"});
    const auto again = program->await_in("main", "window.__CORVANE__.invoke('audio_list_devices')");
    EXPECT_EQ(again["ok"], Json({"Virtual_Microphone", "Twin_Microphone", "Twin_Microphone"})) << again.dump();
}

}  // namespace
}  // namespace corvane::e2e

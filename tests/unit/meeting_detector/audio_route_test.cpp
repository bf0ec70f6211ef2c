#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/fake/fake_meeting_sources.hpp"
#include "plugins/meeting_detector/audio_route.hpp"

namespace corvane::meeting_detector {
namespace {

TEST(AudioRoute, VirtualDeviceNamesAreCaseSensitiveParts) {
    const std::pair<const char*, bool> cases[] = {
        {"ZOOM VoiceEngine", true},
        {"Microphone (Microsoft Teams Audio)", true},
        {"Webex Virtual Microphone", true},
        {"VB-Audio Virtual Cable", true},
        {"CABLE Input (VB-Audio Virtual Cable)", true},
        {"Monitor of CABLE Input", true},
        {"Voicemeeter Out B1", true},
        {"Cable Input", false},
        {"zoom voiceengine", false},
        {"VoiceMeeter", false},
        {"Built-in Audio Analog Stereo", false},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(is_virtual_device_name(name), want) << name;
    // Each listed name marks a device wherever it stands in the device's name, whole and in its
    // own letter case only.
    for (const std::string name : {"ZOOM VoiceEngine", "Microsoft Teams Audio", "Webex Virtual Microphone",
                                   "VB-Audio Virtual Cable", "CABLE Input", "Voicemeeter"}) {
        EXPECT_TRUE(is_virtual_device_name("Monitor of " + name + " #2")) << name;
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(is_virtual_device_name(lower)) << lower;
        EXPECT_FALSE(is_virtual_device_name(name.substr(1))) << name.substr(1);
        EXPECT_FALSE(is_virtual_device_name(name.substr(0, name.size() - 1))) << name.substr(0, name.size() - 1);
    }
}

TEST(AudioRoute, ReadingGivesNoneForAMissingOrEmptyName) {
    platform::fake::FakeCaptureRoute route;
    EXPECT_FALSE(read_default_capture_device(route));
    route.set_default_device("");
    EXPECT_FALSE(read_default_capture_device(route));
    route.set_default_device("CABLE Input");
    EXPECT_EQ(read_default_capture_device(route), (AudioRoute{"CABLE Input", true}));
    EXPECT_EQ(to_compact(to_json(AudioRoute{"USB \"Mic\"", false})), R"({"device_name":"USB \"Mic\"","is_virtual":false})");
}

TEST(AudioRoute, WatcherAnnouncesOnlyChangesOfName) {
    using R = std::optional<AudioRoute>;
    const R usb = AudioRoute{"USB Mic", false};
    const R cable = AudioRoute{"CABLE Input", true};
    const R none;
    struct Step {
        R reading;
        R announced;
    };
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"first reading is announced, repeats are not", {{usb, usb}, {usb, none}, {usb, none}}},
        {"a switch is announced once", {{usb, usb}, {cable, cable}, {cable, none}, {usb, usb}}},
        {"gone and back: nothing either time", {{usb, usb}, {none, none}, {none, none}, {usb, none}}},
        {"gone and another back: announced", {{usb, usb}, {none, none}, {cable, cable}}},
        {"no device at first: nothing until one appears", {{none, none}, {usb, usb}}},
        {"same name on two devices: nothing", {{usb, usb}, {AudioRoute{"USB Mic", false}, none}}},
    };
    for (const auto& [name, steps] : cases) {
        RouteTracker tracker;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(tracker.observe(steps[i].reading), steps[i].announced) << name << ", step " << i + 1;
        }
    }
}

}  // namespace
}  // namespace corvane::meeting_detector

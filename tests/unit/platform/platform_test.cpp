#include <gtest/gtest.h>

#include <pulse/def.h>
#include <pulse/sample.h>

#include "platform/backends.hpp"
#include "platform/fake/fake_audio_host.hpp"
#include "platform/fake/fake_endpoints.hpp"
#include "platform/linux/pulse_audio_host.hpp"
#include "platform/linux/pulse_form_factor.hpp"

namespace corvane::platform {
namespace {

TEST(AudioDeviceLayer, SampleTypesPrintTheirShortNames) {
    const std::pair<SampleType, std::string_view> cases[] = {
        {SampleType::I8, "i8"},   {SampleType::I16, "i16"}, {SampleType::I32, "i32"}, {SampleType::I64, "i64"},
        {SampleType::U8, "u8"},   {SampleType::U16, "u16"}, {SampleType::U32, "u32"}, {SampleType::U64, "u64"},
        {SampleType::F32, "f32"}, {SampleType::F64, "f64"}};
    for (const auto& [type, name] : cases) EXPECT_EQ(sample_type_name(type), name);
}

TEST(AudioDeviceLayer, DirectionListsKeepOnlyDevicesWithFormats) {
    fake::FakeAudioHost host;
    const StreamFormat f{2, 48000, SampleType::F32};
    auto mic = std::make_shared<fake::FakeDevice>(Direction::Capture, "Mic", f);
    auto broken = std::make_shared<fake::FakeDevice>(Direction::Capture, "Broken", f);
    broken->formats = std::unexpected(Error("gone"));
    auto speaker = std::make_shared<fake::FakeDevice>(Direction::Playback, "Speaker", f);
    auto silent_speaker = std::make_shared<fake::FakeDevice>(Direction::Playback, "Formatless", f);
    silent_speaker->formats = std::vector<StreamFormat>{};
    host.device_list = {speaker, mic, broken, silent_speaker};
    auto in = input_devices(host);
    auto out = output_devices(host);
    ASSERT_TRUE(in && out);
    EXPECT_EQ(*in, std::vector<DevicePtr>{mic});
    EXPECT_EQ(*out, std::vector<DevicePtr>{speaker});
    host.list_error = Error("no server");
    EXPECT_EQ(input_devices(host).error().message(), "no server");
}

TEST(AudioDeviceLayer, OnlyAPluggedInSourceThatIsNotAMonitorServesAsTheMicrophone) {
    struct Case {
        bool monitor;
        bool unplugged;
        bool usable;
    };
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, false}};
    for (const auto& c : cases) {
        pulse::SourceInfo source;
        source.name = "alsa_input.analog";
        source.is_monitor = c.monitor;
        source.unplugged = c.unplugged;
        EXPECT_EQ(pulse::usable_as_microphone(source), c.usable) << c.monitor << c.unplugged;
    }
}

TEST(AudioDeviceLayer, TheServersDefaultComesFirstAndTheRestKeepTheirOrder) {
    // Server names, then the description each device is listed by.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> devices;
        std::string default_name;
        std::vector<std::string> want;  // server names
    };
    const Case cases[] = {
        {"default in the middle", {{"a", "A"}, {"b", "B"}, {"c", "C"}}, "b", {"b", "a", "c"}},
        {"default already first", {{"a", "A"}, {"b", "B"}}, "a", {"a", "b"}},
        {"default last", {{"a", "A"}, {"b", "B"}, {"c", "C"}}, "c", {"c", "a", "b"}},
        {"default not listed", {{"a", "A"}, {"b", "B"}}, "gone", {"a", "b"}},
        {"no default", {{"a", "A"}, {"b", "B"}}, "", {"a", "b"}},
        // Equal descriptions are two devices: the default one moves, its namesake stays put.
        {"equal descriptions", {{"usb-1", "Headset"}, {"hdmi", "HDMI"}, {"usb-2", "Headset"}}, "usb-2",
         {"usb-2", "usb-1", "hdmi"}},
        {"nothing listed", {}, "a", {}},
    };
    for (const auto& c : cases) {
        std::vector<pulse::SourceInfo> sources;
        for (const auto& [name, description] : c.devices) {
            pulse::SourceInfo s;
            s.name = name;
            s.description = description;
            sources.push_back(s);
        }
        pulse::put_default_first(sources, c.default_name);
        std::vector<std::string> got;
        for (const auto& s : sources) got.push_back(s.name);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(AudioDeviceLayer, PulseOffersSixteenBitAndFloatAsTheyAreAndTheRestAsFloat) {
    using pulse::offered_sample_type;
    EXPECT_EQ(offered_sample_type(PA_SAMPLE_S16NE), SampleType::I16);
    EXPECT_EQ(offered_sample_type(PA_SAMPLE_FLOAT32NE), SampleType::F32);
    for (auto f : {PA_SAMPLE_S32NE, PA_SAMPLE_S24NE, PA_SAMPLE_S24_32NE, PA_SAMPLE_U8, PA_SAMPLE_ALAW, PA_SAMPLE_S16RE}) {
        EXPECT_EQ(offered_sample_type(f), SampleType::F32) << f;
    }
}

TEST(EndpointProperties, SinkPortTypeComesBeforeTheFormFactorProperty) {
    using pulse::sink_form_factor;
    const std::tuple<std::optional<std::uint32_t>, std::string_view, FormFactor> cases[] = {
        {PA_DEVICE_PORT_TYPE_SPEAKER, "", FormFactor::Speakers},
        {PA_DEVICE_PORT_TYPE_HEADPHONES, "speaker", FormFactor::Headphones},
        {PA_DEVICE_PORT_TYPE_HEADSET, "", FormFactor::Headset},
        {PA_DEVICE_PORT_TYPE_HDMI, "", FormFactor::Digital},
        {PA_DEVICE_PORT_TYPE_LINE, "", FormFactor::LineLevel},
        {PA_DEVICE_PORT_TYPE_BLUETOOTH, "speaker", FormFactor::Other},
        {PA_DEVICE_PORT_TYPE_UNKNOWN, "speaker", FormFactor::Speakers},
        {std::nullopt, "speaker", FormFactor::Speakers},
        {std::nullopt, "headphone", FormFactor::Headphones},
        {std::nullopt, "internal", FormFactor::Other},
        {std::nullopt, "", FormFactor::Unknown},
    };
    for (const auto& [port, property, expected] : cases) {
        EXPECT_EQ(sink_form_factor(port, property), expected) << port.value_or(99) << " " << property;
    }
}

TEST(Backends, InstallingReplacesOnlyTheGivenLayers) {
    auto before = backends();
    ASSERT_TRUE(before.audio && before.loopback && before.endpoints && before.display);
    auto host = std::make_shared<fake::FakeAudioHost>();
    install_backends({host, nullptr, nullptr, nullptr});
    auto after = backends();
    EXPECT_EQ(after.audio, host);
    EXPECT_EQ(after.loopback, before.loopback);
    EXPECT_EQ(after.endpoints, before.endpoints);
    EXPECT_EQ(after.display, before.display);
}

}  // namespace
}  // namespace corvane::platform

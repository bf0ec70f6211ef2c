#include <gtest/gtest.h>

#include "audio/output_route.hpp"
#include "platform/fake/fake_endpoints.hpp"
#include "platform/linux/pulse_form_factor.hpp"

namespace corvane::audio {
namespace {

using platform::FormFactor;

TEST(OutputRoute, OnlySpeakersAreNotIsolated) {
    const std::pair<Result<FormFactor>, bool> cases[] = {
        {FormFactor::Speakers, false},  {FormFactor::Headphones, true}, {FormFactor::Headset, true},
        {FormFactor::LineLevel, true},  {FormFactor::Digital, true},    {FormFactor::Unknown, true},
        {FormFactor::Other, true},      {std::unexpected(Error("no default playback device")), true},
    };
    for (const auto& [answer, isolated] : cases) {
        platform::fake::FakeEndpointProperties endpoints(answer);
        EXPECT_EQ(detect_output_route(endpoints), isolated);
    }
    EXPECT_EQ(output_route_text(true), "isolated");
    EXPECT_EQ(output_route_text(false), "speakers");
}

TEST(OutputRoute, SinkPortTypeComesBeforeTheFormFactorProperty) {
    using platform::pulse::sink_form_factor;
    constexpr std::uint32_t kUnknown = 0, kSpeaker = 2, kHeadphones = 3, kHdmi = 10;
    EXPECT_EQ(sink_form_factor(kSpeaker, ""), FormFactor::Speakers);
    EXPECT_EQ(sink_form_factor(kHeadphones, "speaker"), FormFactor::Headphones);
    EXPECT_EQ(sink_form_factor(kHdmi, ""), FormFactor::Digital);
    EXPECT_EQ(sink_form_factor(kUnknown, "speaker"), FormFactor::Speakers);
    EXPECT_EQ(sink_form_factor(std::nullopt, "speaker"), FormFactor::Speakers);
    EXPECT_EQ(sink_form_factor(std::nullopt, "headphone"), FormFactor::Headphones);
    EXPECT_EQ(sink_form_factor(std::nullopt, "internal"), FormFactor::Other);
    EXPECT_EQ(sink_form_factor(std::nullopt, ""), FormFactor::Unknown);
}

}  // namespace
}  // namespace corvane::audio

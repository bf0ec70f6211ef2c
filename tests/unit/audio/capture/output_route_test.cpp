#include <gtest/gtest.h>

#include "audio/capture/output_route.hpp"
#include "platform/fake/fake_endpoints.hpp"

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

}  // namespace
}  // namespace corvane::audio

#include <gtest/gtest.h>

#include "audio/capture/output_route.hpp"
#include "platform/fake/fake_endpoints.hpp"

namespace corvane::audio {
namespace {

using platform::FormFactor;

TEST(OutputRoute, OnlySpeakersAreNotIsolated) {
    constexpr auto isolated = OutputRoute::Isolated;
    const std::pair<Result<FormFactor>, OutputRoute> cases[] = {
        {FormFactor::Speakers, OutputRoute::Speakers},
        {FormFactor::Headphones, isolated},
        {FormFactor::Headset, isolated},
        {FormFactor::LineLevel, isolated},
        {FormFactor::Digital, isolated},
        {FormFactor::Unknown, isolated},
        {FormFactor::Other, isolated},
        {std::unexpected(Error("no default playback device")), isolated},
    };
    for (const auto& [answer, route] : cases) {
        platform::fake::FakeEndpointProperties endpoints(answer);
        EXPECT_EQ(detect_output_route(endpoints), route);
    }
    EXPECT_EQ(output_route_text(OutputRoute::Isolated), "isolated");
    EXPECT_EQ(output_route_text(OutputRoute::Speakers), "speakers");
}

}  // namespace
}  // namespace corvane::audio

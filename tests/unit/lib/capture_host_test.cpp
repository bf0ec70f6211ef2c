#include <gtest/gtest.h>

#include "lib/capture_host.hpp"

namespace corvane::lib {
namespace {

TEST(ProgramCaptureServices, RouteTextBecomesTheIsolatedFlag) {
    auto speakers = program_capture_services({}, {}, std::function<std::string()>([] { return std::string("speakers"); }));
    auto isolated = program_capture_services({}, {}, std::function<std::string()>([] { return std::string("isolated"); }));
    EXPECT_EQ(speakers.detect_output_route(), audio::OutputRoute::Speakers);
    EXPECT_EQ(isolated.detect_output_route(), audio::OutputRoute::Isolated);
    EXPECT_TRUE(static_cast<bool>(speakers.make_processor));
    EXPECT_EQ(speakers.timing.reconnect_base, std::chrono::milliseconds(500));
    EXPECT_EQ(speakers.timing.session.ping_period, std::chrono::seconds(30));
    EXPECT_EQ(speakers.timing.replace_wait, std::chrono::milliseconds(150));
}

}  // namespace
}  // namespace corvane::lib

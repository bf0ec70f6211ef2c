#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "audio/record/artifact_names.hpp"
#include "env_scope.hpp"

namespace corvane::audio {
namespace {

TEST(ArtifactNames, MinutePreciseLocalStamp) {
    testing::EnvScope env{{"TZ", "UTC"}};
    tzset();
    // 2026-03-04 05:06:59 UTC
    const auto t = std::chrono::system_clock::from_time_t(1772600819);
    const auto stamp = meeting_stamp(t);
    EXPECT_EQ(stamp, "03-04-05-06");
    EXPECT_EQ(meeting_log_file_name(stamp), "meeting-03-04-05-06.log");
    EXPECT_EQ(recording_file_name(stamp), "meeting-03-04-05-06.wav");
    EXPECT_EQ(meeting_stamp(t + std::chrono::seconds(1)), "03-04-05-07");
}

}  // namespace
}  // namespace corvane::audio

#include "audio/record/artifact_names.hpp"

#include <ctime>

#include <fmt/format.h>

namespace corvane::audio {

std::string meeting_stamp(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fmt::format("{:02}-{:02}-{:02}-{:02}", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
}

std::string meeting_log_file_name(const std::string& stamp) { return "meeting-" + stamp + ".log"; }

std::string recording_file_name(const std::string& stamp) { return "meeting-" + stamp + ".wav"; }

}  // namespace corvane::audio

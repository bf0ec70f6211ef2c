#pragma once
// Names of a capture's files in the application log directory: "meeting-<stamp>.log" and
// "meeting-<stamp>.wav", the stamp being the local time of the capture's start as
// "%m-%d-%H-%M". Minute-precise: a second capture in the same minute reuses the names.

#include <chrono>
#include <string>

namespace corvane::audio {

[[nodiscard]] std::string meeting_stamp(std::chrono::system_clock::time_point when);
[[nodiscard]] std::string meeting_log_file_name(const std::string& stamp);
[[nodiscard]] std::string recording_file_name(const std::string& stamp);

}  // namespace corvane::audio

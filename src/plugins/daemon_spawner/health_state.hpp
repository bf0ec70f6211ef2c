#pragma once
// The count of daemon starts in a row that never came up healthy, kept in "daemon-health.json"
// so that it survives restarts of the program.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::plugins::daemon_spawner {

// The count stored in `text`; 0 for anything but one JSON object whose only required member
// "consecutive_failed_starts" is an integer from 0 to 4294967295 given once (other members are
// ignored; white space around the value is allowed, nothing else after it).
[[nodiscard]] std::uint32_t parse_daemon_health(std::string_view text);

// {"consecutive_failed_starts":N}, without white space or a line break.
[[nodiscard]] std::string format_daemon_health(std::uint32_t count);

// The stored count; 0 when the file is missing or unreadable. Never fails.
[[nodiscard]] std::uint32_t read_daemon_health();

// Replaces the stored count, creating the data directory (0700) when it is missing. Failures
// leave the previous content and are not reported.
void write_daemon_health(std::uint32_t count);

}  // namespace corvane::plugins::daemon_spawner

#pragma once
// Process-wide logging switches read once from the environment.

#include <optional>
#include <string_view>

namespace corvane {

// "1" exactly, or "true" in any ASCII case; no trimming. Absent or not valid UTF-8: false.
[[nodiscard]] bool env_flag_value_on(std::optional<std::string_view> value);

// CORVANE_LOG_VERBOSE, read on the first call and fixed for the life of the process.
[[nodiscard]] bool log_verbose_enabled();
// CORVANE_LOG_TRANSCRIPTS, same rule.
[[nodiscard]] bool log_transcripts_enabled();

}  // namespace corvane

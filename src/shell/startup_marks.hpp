#pragma once
// Start-up instants of the windowed program, for measuring how long a user waits for a window.
// Only when CORVANE_STARTUP_MARKS names a file: each mark is then appended to it as one line
// "<ms since the epoch> <window or -> <event>". Without it every call is a no-op (one cached check).

#include <string_view>

namespace corvane::shell {

[[nodiscard]] bool startup_marks_enabled();
void startup_mark(std::string_view window, std::string_view event);
// The same with an instant taken elsewhere (a page's own clock, in ms since the epoch).
void startup_mark_at(double epoch_ms, std::string_view window, std::string_view event);

}  // namespace corvane::shell

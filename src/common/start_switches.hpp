#pragma once
// Environment variables the process entry sets for this program's own start only (switches for
// the display and web libraries). Programs this one starts, the daemon included, must not inherit
// them, whenever they are started.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::start_switches {

// Sets `name` to `value` when the user has not set it, and remembers it as this start's own.
// True when it was set here. Call before any thread exists.
bool set(const char* name, const char* value);

// The names set through `set`.
[[nodiscard]] std::vector<std::string> names();

// `environment` ("NAME=value" entries) without this start's own switches.
[[nodiscard]] std::vector<std::string> without(std::vector<std::string> environment);

// Forgets the switches (tests).
void clear();

}  // namespace corvane::start_switches

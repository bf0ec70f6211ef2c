#pragma once
// The meeting applications and browsers the scan looks for.

#include <span>
#include <string_view>

namespace corvane::meeting_detector {

struct AppRow {
    std::string_view executable;  // the key the events carry, spelled as users of other systems know it
    std::string_view display_name;
    bool browser = false;
    // What the same program's executable is called on Linux when stripping ".exe" from
    // `executable` does not give it.
    std::span<const std::string_view> linux_names;
};

[[nodiscard]] std::span<const AppRow> app_table();

// A process of this name is this row's program: the row's executable with or without ".exe", or
// one of its Linux names, ASCII letters compared without regard to case.
[[nodiscard]] bool row_matches(const AppRow& row, std::string_view process_name);

[[nodiscard]] bool ascii_iequal(std::string_view a, std::string_view b);

}  // namespace corvane::meeting_detector

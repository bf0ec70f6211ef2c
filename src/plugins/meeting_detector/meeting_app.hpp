#pragma once
// What the meeting events and `get_active_meeting_apps` carry.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace corvane::meeting_detector {

inline constexpr std::string_view kLogTarget = "corvane_hud_lib::plugins::meeting_detector";

struct MeetingApp {
    std::string app;        // display name: the application's, the browser's, or the meeting service's
    std::string bundle_id;  // the table's executable name, the key of every detector table
    std::uint32_t pid = 0;
    std::optional<std::string> url;  // the address bar as read, for a browser on a meeting service
    friend bool operator==(const MeetingApp&, const MeetingApp&) = default;
};

// {"app":...,"bundle_id":...,"pid":...,"url":...|null}, keys in that order.
[[nodiscard]] Json to_json(const MeetingApp& app);

}  // namespace corvane::meeting_detector

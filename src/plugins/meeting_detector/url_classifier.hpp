#pragma once
// Which meeting service an address belongs to, and whether it is a meeting rather than the
// service's other pages.

#include <optional>
#include <string>
#include <string_view>

namespace corvane::meeting_detector {

struct UrlMatch {
    std::string provider;
    bool is_meeting = false;
    friend bool operator==(const UrlMatch&, const UrlMatch&) = default;
};

// None when the address belongs to no known service.
[[nodiscard]] std::optional<UrlMatch> classify_meeting_url(std::string_view text);

// `host` is `domain` or one of its subdomains ("a.zoom.us" is under "zoom.us", "myzoom.us" is not).
[[nodiscard]] bool host_matches_domain(std::string_view host, std::string_view domain);

}  // namespace corvane::meeting_detector

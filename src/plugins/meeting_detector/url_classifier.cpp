#include "plugins/meeting_detector/url_classifier.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "common/text.hpp"

namespace corvane::meeting_detector {
namespace {

using Segments = std::vector<std::string_view>;

struct Address {
    std::string_view host;
    Segments segments;
    std::string_view query;  // from the first "?" or "#" on, that character included
};

// Full Unicode lower-casing. Address bars hand us UTF-8; anything malformed is repaired first so
// that a stray byte cannot make an address unclassifiable.
std::string lower(std::string_view text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    gchar* down = g_utf8_strdown(valid, -1);
    std::string out(down);
    g_free(down);
    g_free(valid);
    return out;
}

bool is_scheme_byte(char c) {
    return g_ascii_isalnum(c) || c == '+' || c == '-' || c == '.';
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool all_alnum(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return g_ascii_isalnum(c) != 0; });
}

Segments split_nonempty(std::string_view s, char sep) {
    Segments out;
    std::size_t start = 0;
    while (start <= s.size()) {
        const auto end = std::min(s.find(sep, start), s.size());
        if (end > start) out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string_view> split_all(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = s.find(sep, start);
        if (end == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<Address> parse(std::string_view t) {
    if (const auto sep = t.find("://"); sep != std::string_view::npos) {
        const auto scheme = t.substr(0, sep);
        if (std::all_of(scheme.begin(), scheme.end(), is_scheme_byte)) t.remove_prefix(sep + 3);
    }
    Address a;
    const auto q = t.find_first_of("?#");
    if (q != std::string_view::npos) {
        a.query = t.substr(q);
        t = t.substr(0, q);
    }
    const auto slash = t.find('/');
    auto host = t.substr(0, slash);
    const auto path = slash == std::string_view::npos ? std::string_view() : t.substr(slash);
    if (const auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    host = host.substr(0, host.find(':'));
    if (host.find('.') == std::string_view::npos) return std::nullopt;
    a.host = host;
    a.segments = split_nonempty(path, '/');
    return a;
}

std::string_view seg(const Segments& s, std::size_t i) { return i < s.size() ? s[i] : std::string_view(); }

bool google_meet(const Address& a) {
    const auto& s = a.segments;
    if (s.empty()) return false;
    if (s[0] == "lookup") return s.size() >= 2;
    const auto parts = split_all(s[0], '-');
    constexpr std::array<std::size_t, 3> lengths{3, 4, 3};
    if (parts.size() != lengths.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() != lengths[i] || !all_alnum(parts[i])) return false;
    }
    return true;
}

bool zoom(const Address& a) {
    const auto& s = a.segments;
    if (s.size() < 2) return false;
    if (s[0] == "wc") return all_digits(s[1]) || (s[1] == "join" && all_digits(seg(s, 2)));
    if (s[0] == "my") return true;
    if (s[0] == "s" || s[0] == "j" || s[0] == "w") return all_digits(s[1]);
    return s[0] == "meetings" && all_digits(s[1]) && seg(s, 2) == "invitations";
}

constexpr std::string_view kTeamsVisitorHost = "visitor.teams.microsoft.com";

bool teams(const Address& a) {
    const auto& s = a.segments;
    if (a.host == kTeamsVisitorHost) return seg(s, 0) == "webrtc-sdk";
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == "meetup-join") return true;
        if (s[i] == "meet" && all_digits(seg(s, i + 1))) return true;
    }
    if ((seg(s, 0) == "dl" && seg(s, 1) == "launcher") || seg(s, 0) == "light-meetings") return true;
    return a.query.find("meetingjoin=true") != std::string_view::npos ||
           a.query.find("/meet/") != std::string_view::npos;
}

bool webex(const Address& a) {
    const auto& s = a.segments;
    const bool j_php = std::find(s.begin(), s.end(), "j.php") != s.end();
    if (j_php && a.query.find("mtid=") != std::string_view::npos) return true;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == "meet" || s[i] == "join") return true;
    }
    return false;
}

enum class HostTest { Exact, Domain };

struct Service {
    HostTest test;
    std::array<std::string_view, 2> hosts;  // an empty second entry is unused
    std::string_view provider;
    std::function<bool(const Address&)> is_meeting;
};

const std::vector<Service>& services() {
    static const std::vector<Service> list = {
        {HostTest::Exact, {"meet.google.com", ""}, "Google Meet", google_meet},
        {HostTest::Domain, {"zoom.us", "zoom.com"}, "Zoom", zoom},
        {HostTest::Domain, {"teams.microsoft.com", "teams.live.com"}, "Microsoft Teams", teams},
        {HostTest::Domain, {"webex.com", ""}, "Webex", webex},
        {HostTest::Exact, {"meet.jit.si", ""}, "Jitsi", [](const Address& a) { return !a.segments.empty(); }},
        {HostTest::Domain, {"jitsi.org", ""}, "Jitsi", [](const Address&) { return false; }},
        {HostTest::Domain, {"whereby.com", ""}, "Whereby", [](const Address& a) { return a.segments.size() == 1; }},
        {HostTest::Domain, {"bluejeans.com", ""}, "BlueJeans",
         [](const Address& a) { return all_digits(seg(a.segments, 0)); }},
        {HostTest::Domain, {"gotomeet.me", ""}, "GoToMeeting", [](const Address& a) { return !a.segments.empty(); }},
        {HostTest::Domain, {"gotomeeting.com", ""}, "GoToMeeting",
         [](const Address& a) { return seg(a.segments, 0) == "join" && a.segments.size() >= 2; }},
        {HostTest::Domain, {"chime.aws", ""}, "Amazon Chime",
         [](const Address& a) { return all_digits(seg(a.segments, 0)); }},
        {HostTest::Domain, {"discord.com", ""}, "Discord", [](const Address&) { return false; }},
        {HostTest::Domain, {"slack.com", ""}, "Slack Huddle", [](const Address&) { return false; }},
    };
    return list;
}

bool host_passes(const Service& s, std::string_view host) {
    return std::any_of(s.hosts.begin(), s.hosts.end(), [&](std::string_view h) {
        if (h.empty()) return false;
        return s.test == HostTest::Exact ? host == h : host_matches_domain(host, h);
    });
}

}  // namespace

bool host_matches_domain(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::optional<UrlMatch> classify_meeting_url(std::string_view text) {
    const std::string lowered = lower(text);
    const auto trimmed = text::trim(lowered);
    if (trimmed.empty()) return std::nullopt;
    const auto address = parse(trimmed);
    if (!address) return std::nullopt;
    for (const auto& s : services()) {
        if (host_passes(s, address->host)) return UrlMatch{std::string(s.provider), s.is_meeting(*address)};
    }
    return std::nullopt;
}

}  // namespace corvane::meeting_detector

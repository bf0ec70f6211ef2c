#include "common/download_url.hpp"

#include <cstddef>

namespace corvane::download_url {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four dotted decimal numbers of at most 255, the first 127, no leading zeros (which some
// parsers read as octal).
bool is_loopback_v4(std::string_view host) {
    int parts = 0;
    while (true) {
        std::size_t n = 0;
        int value = 0;
        while (n < host.size() && is_digit(host[n])) {
            value = value * 10 + (host[n] - '0');
            if (++n > 3) return false;
        }
        if (n == 0 || value > 255 || (n > 1 && host[0] == '0')) return false;
        if (parts == 0 && value != 127) return false;
        ++parts;
        host.remove_prefix(n);
        if (host.empty()) return parts == 4;
        if (host.front() != '.' || parts == 4) return false;
        host.remove_prefix(1);
    }
}

}  // namespace

bool is_loopback_http(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme)) return false;
    auto rest = url.substr(scheme.size());
    const auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (end != std::string_view::npos && rest[end] != '/') return false;  // a path, or nothing
    std::string_view host;
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        authority.remove_prefix(close + 1);
        if (host != "[::1]") return false;
    } else {
        const auto colon = authority.find(':');
        host = authority.substr(0, colon);
        authority.remove_prefix(host.size());
        if (!is_loopback_v4(host)) return false;
    }
    if (!authority.empty()) {
        if (authority.front() != ':' || authority.size() < 2 || authority.size() > 6) return false;
        for (char c : authority.substr(1)) {
            if (!is_digit(c)) return false;
        }
    }
    // Nothing in the path that a parser might read as another authority.
    if (end != std::string_view::npos) {
        for (char c : rest.substr(end)) {
            if (c == '\\' || c == '@' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
        }
    }
    return true;
}

bool allowed(std::string_view url, bool loopback_http) {
    constexpr std::string_view https = "https://";
    if (url.starts_with(https)) {
        const auto rest = url.substr(https.size());
        return !rest.empty() && rest.front() != '/' && rest.front() != ':';
    }
    return loopback_http && is_loopback_http(url);
}

}  // namespace corvane::download_url

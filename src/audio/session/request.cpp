#include "audio/session/request.hpp"

#include <fmt/format.h>

#include "common/text.hpp"

namespace corvane::audio {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool valid_header_value(std::string_view v) {
    for (char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    }
    return true;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

void add_param(std::string& url, std::string_view name, std::string_view value) {
    url += '&';
    url += name;
    url += '=';
    url += value;
}

bool present(const std::optional<std::string>& v) { return v && !v->empty(); }

}  // namespace

std::string percent_encode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

Result<WsUrl> parse_ws_url(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return fail("URL error: relative URL without a base");
    WsUrl out;
    out.scheme = lower_ascii(url.substr(0, scheme_end));
    for (char c : out.scheme) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return fail("URL error: invalid scheme");
    }
    std::string_view rest = url.substr(scheme_end + 3);
    const auto auth_end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, auth_end);
    std::string_view tail = auth_end == std::string_view::npos ? std::string_view{} : rest.substr(auth_end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return fail("URL error: invalid IPv6 address");
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return fail("URL error: invalid port number");
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (host.empty()) return fail("URL error: empty host");
    for (char c : port) {
        if (c < '0' || c > '9') return fail("URL error: invalid port number");
    }
    if (!port.empty() && (port.size() > 5 || std::stoul(std::string(port)) > 65535))
        return fail("URL error: invalid port number");
    out.host = std::string(host);
    if (!port.empty()) {
        out.port = std::string(port);
    } else if (out.scheme == "ws") {
        out.port = "80";
    } else if (out.scheme == "wss") {
        out.port = "443";
    }
    if (const auto hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    out.target.reserve(tail.size() + 1);
    if (tail.empty() || tail.front() != '/') out.target.push_back('/');
    out.target.append(tail.data(), tail.size());
    return out;
}

Result<AudioRequest> build_audio_request(const CaptureConfig& c) {
    if (text::trim(c.auth_token).empty()) return fail("missing audio auth token");

    std::string url = c.server_url;
    const bool has_query = c.server_url.find('?') != std::string::npos;
    const bool deepgram = c.server_url.find("provider=deepgram") != std::string::npos;
    url += has_query ? '&' : '?';
    url += "channels=2";
    if (deepgram) add_param(url, "multichannel", "true");
    if (present(c.language)) add_param(url, "language", percent_encode(*c.language));
    if (present(c.model)) add_param(url, "model", percent_encode(*c.model));
    if (present(c.title)) add_param(url, "title", percent_encode(*c.title));
    if (present(c.diarize_model)) {
        add_param(url, "diarize_model", percent_encode(*c.diarize_model));
    } else {
        add_param(url, "diarize", c.diarize ? "true" : "false");
    }
    if (c.speaker_count) add_param(url, "speaker_count", fmt::format("{}", *c.speaker_count));
    for (const auto& term : c.keyterm) add_param(url, "keyterm", percent_encode(term));
    if (present(c.provider_config)) add_param(url, "provider_config", percent_encode(*c.provider_config));
    if (present(c.meeting_url)) add_param(url, "meeting_url", percent_encode(*c.meeting_url));

    auto parsed = parse_ws_url(url);
    if (!parsed) return std::unexpected(std::move(parsed).error());

    std::string bearer = "Bearer " + c.auth_token;
    if (!valid_header_value(bearer) || !valid_header_value(c.session_id)) return fail("failed to parse header value");

    AudioRequest req;
    req.url = std::move(url);
    req.parsed = std::move(*parsed);
    req.headers.emplace_back("Authorization", std::move(bearer));
    req.headers.emplace_back("X-Corvane-Session", c.session_id);
    return req;
}

}  // namespace corvane::audio

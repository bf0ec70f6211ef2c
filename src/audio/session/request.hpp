#pragma once
// The WebSocket request that opens the speech-to-text stream for a capture.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "audio/capture_config.hpp"
#include "common/error.hpp"

namespace corvane::audio {

// A ws:// or wss:// URL taken apart for the client.
struct WsUrl {
    std::string scheme;  // lower case
    std::string host;    // without brackets for IPv6 literals
    std::string port;    // explicit, or the scheme's default ("80"/"443"; empty for other schemes)
    std::string target;  // path and query, at least "/"
};

struct AudioRequest {
    std::string url;
    WsUrl parsed;
    std::vector<std::pair<std::string, std::string>> headers;  // in insertion order
};

// RFC 3986 unreserved bytes kept, every other byte as %XX (upper-case hex).
[[nodiscard]] std::string percent_encode(std::string_view value);

// Splits a URL the way the WebSocket client needs it.
[[nodiscard]] Result<WsUrl> parse_ws_url(std::string_view url);

[[nodiscard]] Result<AudioRequest> build_audio_request(const CaptureConfig& config);

}  // namespace corvane::audio

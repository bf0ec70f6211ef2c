// The settings of audio_start, read and turned into the streaming request the way the command
// does before it connects.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/capture_config.hpp"
#include "audio/session/request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = corvane::parse_json(text);
    if (!value) return 0;
    auto config = corvane::json::decode<corvane::audio::CaptureConfig>(*value);
    if (!config) return 0;
    (void)corvane::audio::session_config_json(*config);
    auto request = corvane::audio::build_audio_request(*config);
    if (!request) return 0;
    // What reaches the request line and the headers must never hold a line break.
    for (const auto& s : {request->parsed.target, request->parsed.host}) {
        if (s.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    for (const auto& [name, v] : request->headers) {
        if (v.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    return 0;
}

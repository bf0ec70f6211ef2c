#pragma once
// The argument record of `audio_start`: what one capture streams, where and how.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/decode.hpp"

namespace corvane::audio {

struct CaptureConfig {
    std::string server_url;
    std::string auth_token;
    std::string session_id;
    std::optional<std::string> mic_device;
    std::optional<std::string> record_output_path;
    std::optional<std::string> language;
    std::optional<std::string> model;
    std::optional<std::string> title;
    std::optional<std::uint32_t> speaker_count;
    bool diarize = true;  // absent means on
    std::optional<std::string> diarize_model;
    std::vector<std::string> keyterm;
    std::optional<std::string> provider_config;
    std::optional<std::string> meeting_url;
};

// The configuration as compact JSON with sorted keys and without the access token, as the
// meeting log records it.
[[nodiscard]] std::string session_config_json(const CaptureConfig& config);

}  // namespace corvane::audio

namespace corvane::json {

template <>
struct Decode<audio::CaptureConfig> {
    static Decoded<audio::CaptureConfig> from(const Json& value);
};

}  // namespace corvane::json

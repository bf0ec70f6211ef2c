#include "audio/capture_config.hpp"

#include <nlohmann/json.hpp>

namespace corvane::audio {

std::string session_config_json(const CaptureConfig& c) {
    // nlohmann::json keeps object keys sorted, which is the order the log wants.
    nlohmann::json j = nlohmann::json::object();
    auto opt = [](const std::optional<std::string>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    j["diarize"] = c.diarize;
    j["diarize_model"] = opt(c.diarize_model);
    j["keyterm"] = c.keyterm;
    j["language"] = opt(c.language);
    j["meeting_url"] = opt(c.meeting_url);
    j["mic_device"] = opt(c.mic_device);
    j["model"] = opt(c.model);
    j["provider_config"] = opt(c.provider_config);
    j["record_output_path"] = opt(c.record_output_path);
    j["server_url"] = c.server_url;
    j["session_id"] = c.session_id;
    j["speaker_count"] = c.speaker_count ? nlohmann::json(*c.speaker_count) : nlohmann::json(nullptr);
    j["title"] = opt(c.title);
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace corvane::audio

namespace corvane::json {

Decoded<audio::CaptureConfig> Decode<audio::CaptureConfig>::from(const Json& value) {
    using C = audio::CaptureConfig;
    static const StructReader<C> reader = [] {
        StructReader<C> r("CaptureConfig", 5);
        r.required("server_url", &C::server_url)
            .required("auth_token", &C::auth_token)
            .required("session_id", &C::session_id)
            .optional("mic_device", &C::mic_device)
            .optional("record_output_path", &C::record_output_path)
            .optional("language", &C::language)
            .optional("model", &C::model)
            .optional("title", &C::title)
            .optional("speaker_count", &C::speaker_count)
            .optional("diarize", &C::diarize)
            .optional("diarize_model", &C::diarize_model)
            .optional("keyterm", &C::keyterm)
            .optional("provider_config", &C::provider_config)
            .optional("meeting_url", &C::meeting_url);
        return r;
    }();
    auto out = reader.read(value);
    return out;
}

}  // namespace corvane::json

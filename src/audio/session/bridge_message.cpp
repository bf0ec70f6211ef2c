#include "audio/session/bridge_message.hpp"

#include <fmt/format.h>

#include "common/decode.hpp"
#include "common/json.hpp"
#include "common/overloaded.hpp"

namespace corvane::audio {
namespace {

using json::StructReader;

template <class T>
std::optional<BridgeMessage> read_with(const StructReader<T>& reader, const Json& body) {
    auto r = reader.read(body);
    if (!r) return std::nullopt;
    return BridgeMessage(std::move(*r));
}

const StructReader<ev::Stopped>& stopped_reader() {
    static const auto r = [] {
        StructReader<ev::Stopped> s("Stopped", 0);
        s.optional("reason", &ev::Stopped::reason);
        return s;
    }();
    return r;
}
const StructReader<ev::Levels>& levels_reader() {
    static const auto r = [] {
        StructReader<ev::Levels> s("Levels", 2);
        s.required("mic_db", &ev::Levels::mic_db).required("loopback_db", &ev::Levels::loopback_db);
        return s;
    }();
    return r;
}
const StructReader<msg::Interim>& interim_reader() {
    static const auto r = [] {
        StructReader<msg::Interim> s("Interim", 5);
        s.required("text", &msg::Interim::text)
            .required("channel", &msg::Interim::channel)
            .optional("speaker", &msg::Interim::speaker)
            .required("confidence", &msg::Interim::confidence)
            .required("start_ms", &msg::Interim::start_ms);
        return s;
    }();
    return r;
}
const StructReader<msg::Final>& final_reader() {
    static const auto r = [] {
        StructReader<msg::Final> s("Final", 6);
        s.required("text", &msg::Final::text)
            .required("channel", &msg::Final::channel)
            .optional("speaker", &msg::Final::speaker)
            .required("confidence", &msg::Final::confidence)
            .required("start_ms", &msg::Final::start_ms)
            .required("end_ms", &msg::Final::end_ms)
            .optional("translated_text", &msg::Final::translated_text);
        return s;
    }();
    return r;
}
const StructReader<ev::Warning>& warning_reader() {
    static const auto r = [] {
        StructReader<ev::Warning> s("Warning", 1);
        s.required("message", &ev::Warning::message);
        return s;
    }();
    return r;
}
const StructReader<ev::ProviderError>& provider_error_reader() {
    static const auto r = [] {
        StructReader<ev::ProviderError> s("ProviderError", 0);
        s.optional("error_type", &ev::ProviderError::error_type).optional("reason", &ev::ProviderError::reason);
        return s;
    }();
    return r;
}
const StructReader<ev::ProviderWarning>& provider_warning_reader() {
    static const auto r = [] {
        StructReader<ev::ProviderWarning> s("ProviderWarning", 0);
        s.optional("warning_type", &ev::ProviderWarning::warning_type)
            .optional("reason", &ev::ProviderWarning::reason);
        return s;
    }();
    return r;
}
const StructReader<ev::RecordingSaved>& recording_saved_reader() {
    static const auto r = [] {
        StructReader<ev::RecordingSaved> s("RecordingSaved", 1);
        s.required("path", &ev::RecordingSaved::path);
        return s;
    }();
    return r;
}
const StructReader<msg::UtteranceEnd>& utterance_end_reader() {
    static const auto r = [] {
        StructReader<msg::UtteranceEnd> s("UtteranceEnd", 1);
        s.required("channel", &msg::UtteranceEnd::channel);
        return s;
    }();
    return r;
}
const StructReader<ev::LoopbackFailed>& loopback_failed_reader() {
    static const auto r = [] {
        StructReader<ev::LoopbackFailed> s("LoopbackFailed", 1);
        s.required("message", &ev::LoopbackFailed::message);
        return s;
    }();
    return r;
}
const StructReader<ev::MeetingCreated>& meeting_created_reader() {
    static const auto r = [] {
        StructReader<ev::MeetingCreated> s("MeetingCreated", 1);
        s.required("meeting_id", &ev::MeetingCreated::meeting_id);
        return s;
    }();
    return r;
}

std::optional<BridgeMessage> read_kind(std::string_view kind, const Json& body) {
    if (kind == "started") return BridgeMessage(ev::Started{});
    if (kind == "stopped") return read_with(stopped_reader(), body);
    if (kind == "levels") return read_with(levels_reader(), body);
    if (kind == "interim") return read_with(interim_reader(), body);
    if (kind == "final") return read_with(final_reader(), body);
    if (kind == "warning") return read_with(warning_reader(), body);
    if (kind == "provider_error") return read_with(provider_error_reader(), body);
    if (kind == "provider_warning") return read_with(provider_warning_reader(), body);
    if (kind == "recording_saved") return read_with(recording_saved_reader(), body);
    if (kind == "utterance_end") return read_with(utterance_end_reader(), body);
    if (kind == "loopback_failed") return read_with(loopback_failed_reader(), body);
    if (kind == "meeting_created") return read_with(meeting_created_reader(), body);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> speaker_label(std::uint8_t channel, std::optional<std::uint8_t> speaker) {
    if (channel == 0) return fmt::format("mic:{}", speaker.value_or(0));
    if (speaker) return fmt::format("loop:{}", *speaker);
    return std::nullopt;
}

std::optional<BridgeMessage> parse_bridge_message(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return std::nullopt;
    const Json& v = *parsed;
    if (v.is_object()) {
        const Json* kind = nullptr;
        for (const auto& [key, value] : v.items()) {
            if (key != "kind") continue;
            if (kind != nullptr) return std::nullopt;  // given twice
            kind = &value;
        }
        if (kind == nullptr || !kind->is_string()) return std::nullopt;
        return read_kind(kind->get_ref<const std::string&>(), v);
    }
    if (v.is_array()) {
        if (v.empty() || !v.front().is_string()) return std::nullopt;
        Json rest = Json::array();
        for (std::size_t i = 1; i < v.size(); ++i) rest.push_back(v[i]);
        return read_kind(v.front().get_ref<const std::string&>(), rest);
    }
    return std::nullopt;
}

AudioEvent to_audio_event(const BridgeMessage& message) {
    return std::visit(Overloaded{
                          [](const msg::Interim& m) -> AudioEvent {
                              return ev::Live{m.text, source_of_channel(m.channel), speaker_label(m.channel, m.speaker),
                                              m.confidence, m.start_ms};
                          },
                          [](const msg::Final& m) -> AudioEvent {
                              return ev::Confirmed{m.text,       source_of_channel(m.channel),
                                                   speaker_label(m.channel, m.speaker),
                                                   m.confidence, m.start_ms,
                                                   m.end_ms,     m.translated_text};
                          },
                          [](const msg::UtteranceEnd& m) -> AudioEvent {
                              return ev::Recorded{source_of_channel(m.channel)};
                          },
                          [](ev::Started m) -> AudioEvent {
                              m.from_service = true;
                              return m;
                          },
                          [](ev::Stopped m) -> AudioEvent {
                              m.from_service = true;
                              return m;
                          },
                          [](ev::RecordingSaved m) -> AudioEvent {
                              m.from_service = true;
                              return m;
                          },
                          [](const auto& same) -> AudioEvent { return same; },
                      },
                      message);
}

}  // namespace corvane::audio

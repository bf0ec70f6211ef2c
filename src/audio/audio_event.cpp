#include "audio/audio_event.hpp"

#include <fmt/format.h>

#include "common/float_format.hpp"
#include "common/json.hpp"
#include "common/overloaded.hpp"

namespace corvane::audio {
namespace {

class Writer {
public:
    explicit Writer(std::string_view kind) {
        out_ = "{\"kind\":";
        out_ += Json(std::string(kind)).dump();
    }
    Writer& text(std::string_view key, const std::string& v) {
        start(key);
        out_ += Json(v).dump(-1, ' ', false, Json::error_handler_t::replace);
        return *this;
    }
    Writer& opt(std::string_view key, const std::optional<std::string>& v) {
        if (!v) {
            start(key);
            out_ += "null";
            return *this;
        }
        return text(key, *v);
    }
    Writer& f32(std::string_view key, float v) {
        start(key);
        append_f32(out_, v);
        return *this;
    }
    Writer& u64(std::string_view key, std::uint64_t v) {
        start(key);
        out_ += fmt::format("{}", v);
        return *this;
    }
    // Only ever written as true, after the kind's own members.
    Writer& from_service(bool relayed) {
        if (relayed) out_ += ",\"from_service\":true";
        return *this;
    }
    Writer& source(Source s) {
        start("source");
        out_ += s == Source::Microphone ? "\"microphone\"" : "\"speaker\"";
        return *this;
    }
    std::string done() && {
        out_ += '}';
        return std::move(out_);
    }

private:
    void start(std::string_view key) {
        out_ += ",\"";
        out_ += key;
        out_ += "\":";
    }
    std::string out_;
};

std::string debug_opt(const std::optional<std::string>& v) {
    if (!v) return "None";
    return fmt::format("Some({})", Json(*v).dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string_view source_text(Source s) { return s == Source::Microphone ? "Microphone" : "Speaker"; }

}  // namespace

Source source_of_channel(std::uint8_t channel) { return channel == 0 ? Source::Microphone : Source::Speaker; }

std::string audio_event_json(const AudioEvent& event) {
    return std::visit(
        Overloaded{
            [](const ev::Started& e) { return std::move(Writer("started").from_service(e.from_service)).done(); },
            [](const ev::Stopped& e) {
                return std::move(Writer("stopped").opt("reason", e.reason).from_service(e.from_service)).done();
            },
            [](const ev::Levels& e) {
                return std::move(Writer("levels").f32("mic_db", e.mic_db).f32("loopback_db", e.loopback_db)).done();
            },
            [](const ev::Live& e) {
                return std::move(Writer("live")
                                     .text("text", e.text)
                                     .source(e.source)
                                     .opt("speaker", e.speaker)
                                     .f32("confidence", e.confidence)
                                     .u64("start_ms", e.start_ms))
                    .done();
            },
            [](const ev::Confirmed& e) {
                return std::move(Writer("confirmed")
                                     .text("text", e.text)
                                     .source(e.source)
                                     .opt("speaker", e.speaker)
                                     .f32("confidence", e.confidence)
                                     .u64("start_ms", e.start_ms)
                                     .u64("end_ms", e.end_ms)
                                     .opt("translated_text", e.translated_text))
                    .done();
            },
            [](const ev::Warning& e) { return std::move(Writer("warning").text("message", e.message)).done(); },
            [](const ev::ProviderError& e) {
                return std::move(Writer("provider_error").opt("error_type", e.error_type).opt("reason", e.reason))
                    .done();
            },
            [](const ev::ProviderWarning& e) {
                return std::move(
                           Writer("provider_warning").opt("warning_type", e.warning_type).opt("reason", e.reason))
                    .done();
            },
            [](const ev::RecordingSaved& e) {
                return std::move(Writer("recording_saved").text("path", e.path).from_service(e.from_service)).done();
            },
            [](const ev::Recorded& e) { return std::move(Writer("recorded").source(e.source)).done(); },
            [](const ev::LoopbackFailed& e) {
                return std::move(Writer("loopback_failed").text("message", e.message)).done();
            },
            [](const ev::MeetingCreated& e) {
                return std::move(Writer("meeting_created").text("meeting_id", e.meeting_id)).done();
            },
        },
        event);
}

std::string audio_event_summary(const AudioEvent& event) {
    return std::visit(
        Overloaded{
            [](const ev::Started&) -> std::string { return "started"; },
            [](const ev::Stopped& e) { return fmt::format("stopped reason={}", debug_opt(e.reason)); },
            [](const ev::Levels&) -> std::string { return "levels"; },
            [](const ev::Live& e) {
                return fmt::format("live source={} len={} confidence={:.2f}", source_text(e.source), e.text.size(),
                                   e.confidence);
            },
            [](const ev::Confirmed& e) {
                const std::string tl = e.translated_text ? fmt::format("Some({})", e.translated_text->size()) : "None";
                return fmt::format("confirmed source={} len={} confidence={:.2f} translated_len={}",
                                   source_text(e.source), e.text.size(), e.confidence, tl);
            },
            [](const ev::Warning& e) { return fmt::format("warning len={}", e.message.size()); },
            [](const ev::ProviderError& e) { return fmt::format("provider_error type={}", debug_opt(e.error_type)); },
            [](const ev::ProviderWarning& e) {
                return fmt::format("provider_warning type={}", debug_opt(e.warning_type));
            },
            [](const ev::RecordingSaved&) -> std::string { return "recording_saved"; },
            [](const ev::Recorded& e) { return fmt::format("recorded source={}", source_text(e.source)); },
            [](const ev::LoopbackFailed&) -> std::string { return "loopback_failed"; },
            [](const ev::MeetingCreated& e) { return fmt::format("meeting_created id={}", e.meeting_id); },
        },
        event);
}

}  // namespace corvane::audio

#pragma once
// The native side's events for the web application, sent as "audio_event".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace corvane::audio {

// Which side of the conversation: channel 0 is the microphone, any other channel the system audio.
enum class Source { Microphone, Speaker };

[[nodiscard]] Source source_of_channel(std::uint8_t channel);

namespace ev {
struct Started {};
struct Stopped {
    std::optional<std::string> reason;
};
struct Levels {
    float mic_db = 0;
    float loopback_db = 0;
};
struct Live {
    std::string text;
    Source source = Source::Microphone;
    std::optional<std::string> speaker;
    float confidence = 0;
    std::uint64_t start_ms = 0;
};
struct Confirmed {
    std::string text;
    Source source = Source::Microphone;
    std::optional<std::string> speaker;
    float confidence = 0;
    std::uint64_t start_ms = 0;
    std::uint64_t end_ms = 0;
    std::optional<std::string> translated_text;
};
struct Warning {
    std::string message;
};
struct ProviderError {
    std::optional<std::string> error_type;
    std::optional<std::string> reason;
};
struct ProviderWarning {
    std::optional<std::string> warning_type;
    std::optional<std::string> reason;
};
struct RecordingSaved {
    std::string path;
};
struct Recorded {
    Source source = Source::Microphone;
};
struct LoopbackFailed {
    std::string message;
};
struct MeetingCreated {
    std::string meeting_id;
};
}  // namespace ev

using AudioEvent = std::variant<ev::Started, ev::Stopped, ev::Levels, ev::Live, ev::Confirmed, ev::Warning,
                                ev::ProviderError, ev::ProviderWarning, ev::RecordingSaved, ev::Recorded,
                                ev::LoopbackFailed, ev::MeetingCreated>;

// Compact JSON: "kind" first, then the members in order; floats in their shortest form.
[[nodiscard]] std::string audio_event_json(const AudioEvent& event);

// The one-line summary of the verbose message record.
[[nodiscard]] std::string audio_event_summary(const AudioEvent& event);

// Where the pipeline sends its events; emission failures are the sink's concern.
using AudioEventSink = std::function<void(const AudioEvent&)>;

}  // namespace corvane::audio

#pragma once
// The speech-to-text service's messages and how they become audio events.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "audio/audio_event.hpp"

namespace corvane::audio {

namespace msg {
struct Interim {
    std::string text;
    std::uint8_t channel = 0;
    std::optional<std::uint8_t> speaker;
    float confidence = 0;
    std::uint64_t start_ms = 0;
};
struct Final {
    std::string text;
    std::uint8_t channel = 0;
    std::optional<std::uint8_t> speaker;
    float confidence = 0;
    std::uint64_t start_ms = 0;
    std::uint64_t end_ms = 0;
    std::optional<std::string> translated_text;
};
struct UtteranceEnd {
    std::uint8_t channel = 0;
};
}  // namespace msg

// The kinds whose members the event repeats unchanged share the event's record.
using BridgeMessage = std::variant<ev::Started, ev::Stopped, ev::Levels, msg::Interim, msg::Final, ev::Warning,
                                   ev::ProviderError, ev::ProviderWarning, ev::RecordingSaved, msg::UtteranceEnd,
                                   ev::LoopbackFailed, ev::MeetingCreated>;

// One text frame as a message; nothing when it is not a readable message.
[[nodiscard]] std::optional<BridgeMessage> parse_bridge_message(std::string_view text);

[[nodiscard]] AudioEvent to_audio_event(const BridgeMessage& message);

// The `speaker` text of a transcript event: "mic:N" on channel 0 (N = 0 without a speaker),
// "loop:N" on other channels when the message names a speaker, else none.
[[nodiscard]] std::optional<std::string> speaker_label(std::uint8_t channel, std::optional<std::uint8_t> speaker);

}  // namespace corvane::audio

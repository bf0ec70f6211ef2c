#pragma once
// One input line of the headless host, read into what it asks for. Kept apart from the host's
// I/O so that every rule about what a line may hold is in one place (and can be fuzzed).

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/json.hpp"

namespace corvane::shell {

// Longer lines are refused: a driver that sends more is broken, and the host must not grow
// without bound. Well above the largest real command (a capture's settings).
inline constexpr std::size_t kMaxHeadlessLine = 8u << 20;

struct HeadlessCall {
    std::string id_text;  // the id's JSON text as sent ("null" when absent), echoed in the reply
    std::string cmd;
    Json args = Json::object();
    std::string window;
};

struct HeadlessEvent {
    std::string event;
    std::optional<std::string> target;
    std::string payload_json;
};

struct BlankLine {};

using HeadlessLine = std::variant<BlankLine, HeadlessCall, HeadlessEvent>;

// The error is the text after "invalid input line: ".
[[nodiscard]] std::expected<HeadlessLine, std::string> parse_headless_line(std::string_view line);

// Why a line past `kMaxHeadlessLine` is refused.
[[nodiscard]] std::string line_too_long_reason();

// The error line for a line that could not be read.
[[nodiscard]] std::string invalid_line_reply(std::string_view why);

}  // namespace corvane::shell

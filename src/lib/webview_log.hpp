#pragma once
// The bridge from the web application's "hud:log" events into the program log.

#include <optional>
#include <string>
#include <string_view>

#include "common/log.hpp"

namespace corvane::lib {

inline constexpr std::string_view kWebviewTarget = log::kWebviewTarget;

// The event's payload: {"level": text, "message": text} (other keys ignored) or [level, message].
struct WebviewLogPayload {
    std::string level;
    std::string message;
};

// None when the payload is not JSON, lacks a member, has one of the wrong type or twice, or is
// an array of another length.
[[nodiscard]] std::optional<WebviewLogPayload> read_webview_log_payload(std::string_view payload_json);

// "error", "warn" and "info" exactly; every other text, "WARN" and "debug" included, is Debug.
[[nodiscard]] log::Level webview_log_level(std::string_view level);

// Handler of "hud:log": logs the message as the page sent it under the target "webview"; a
// payload it cannot read is dropped without a word.
void forward_webview_log(const std::string& payload_json);

}  // namespace corvane::lib

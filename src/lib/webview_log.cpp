#include "lib/webview_log.hpp"

#include "common/decode.hpp"
#include "common/json.hpp"

namespace corvane::lib {

std::optional<WebviewLogPayload> read_webview_log_payload(std::string_view payload_json) {
    static const auto reader = json::StructReader<WebviewLogPayload>("Payload", 2)
                                   .required("level", &WebviewLogPayload::level)
                                   .required("message", &WebviewLogPayload::message);
    auto parsed = parse_json(payload_json);
    if (!parsed) return std::nullopt;
    auto payload = reader.read(*parsed);
    if (!payload) return std::nullopt;
    return std::move(*payload);
}

log::Level webview_log_level(std::string_view level) {
    if (level == "error") return log::Level::Error;
    if (level == "warn") return log::Level::Warn;
    if (level == "info") return log::Level::Info;
    return log::Level::Debug;
}

void forward_webview_log(const std::string& payload_json) {
    auto payload = read_webview_log_payload(payload_json);
    if (!payload) return;
    // The page's own text goes in unchanged: what it chose to log is its business.
    log::write(webview_log_level(payload->level), kWebviewTarget, payload->message);
}

}  // namespace corvane::lib

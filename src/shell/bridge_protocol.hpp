#pragma once
// What travels between a page and the shell: the scheme the pages come from, the script that
// gives each page its bridge, the message a call arrives as, the reply it gets, and the script an
// event is delivered with. Free of GTK so that it can be checked on its own.

#include <expected>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "shell/invocation.hpp"

namespace corvane::shell {

inline constexpr std::string_view kAppScheme = "corvane-app";
inline constexpr std::string_view kAppOrigin = "corvane-app://localhost";
// Name of the script message channel the bridge posts its calls on.
inline constexpr std::string_view kBridgeChannel = "corvane";

// The address of a configured page ("index.html", "/?window=hud") on the application's scheme.
[[nodiscard]] std::string page_url(std::string_view page);

// True when `uri` is a page of the application's own origin.
[[nodiscard]] bool is_app_page(std::string_view uri);

enum class NavigationDecision {
    Allow,           // the application's own page
    OpenExternally,  // a link the user followed to a web, mail or telephone address
    Block,
};
[[nodiscard]] NavigationDecision decide_navigation(std::string_view uri, bool link_clicked);

struct BridgeCall {
    std::string cmd;
    Json args = Json::object();
};
// Parses one posted message: {"cmd": text, "args": object (optional)}.
[[nodiscard]] std::expected<BridgeCall, std::string> parse_bridge_message(std::string_view text);

// The text a call's promise receives: {"ok":true,"value":...} or {"ok":false,"error":...}; the
// page's bridge turns the second into a rejection with the error value unchanged. The value is
// moved into the envelope: a reply of megabytes is not copied before it is written out.
[[nodiscard]] std::string reply_envelope(Reply reply);
// How long an envelope's text will be, near enough to write it without regrowing the string.
[[nodiscard]] std::size_t reply_text_size_hint(const Json& envelope);
// Compact text of `value` written into a string that holds `expected_size` bytes from the start:
// a reply of many megabytes then never passes through the copies a growing string makes.
[[nodiscard]] std::string to_compact_sized(const Json& value, std::size_t expected_size);

// Event names: letters, digits and "-", "/", ":", "_".
[[nodiscard]] bool is_valid_event_name(std::string_view name);

// The script that hands an event to the page's listeners. `payload_json` is spliced in as is.
[[nodiscard]] std::string event_delivery_script(std::string_view event, std::string_view payload_json);

// The document-start script of the window `label`.
[[nodiscard]] std::string bridge_script(std::string_view label);

}  // namespace corvane::shell

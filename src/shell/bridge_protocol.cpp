#include "shell/bridge_protocol.hpp"

#include <fmt/format.h>

#include "config/grants.hpp"

namespace corvane::shell {

std::string page_url(std::string_view page) {
    std::string url(kAppOrigin);
    if (!page.starts_with('/')) url += '/';
    url += page;
    return url;
}

bool is_app_page(std::string_view uri) {
    if (!uri.starts_with(kAppOrigin)) return false;
    const auto rest = uri.substr(kAppOrigin.size());
    // "corvane-app://localhost.example/" or "corvane-app://localhost:80/" are other origins.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

NavigationDecision decide_navigation(std::string_view uri, bool link_clicked) {
    if (is_app_page(uri)) return NavigationDecision::Allow;
    if (!link_clicked) return NavigationDecision::Block;
    for (const auto& pattern : config::scopes().opener_global) {
        if (config::url_pattern_matches(pattern, uri)) return NavigationDecision::OpenExternally;
    }
    return NavigationDecision::Block;
}

std::expected<BridgeCall, std::string> parse_bridge_message(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return std::unexpected("invalid bridge message: " + parsed.error().message());
    if (!parsed->is_object()) return std::unexpected(std::string("invalid bridge message: expected an object"));
    // The reader keeps duplicated members; a message naming its command twice is ambiguous.
    std::size_t cmds = 0, argses = 0;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        cmds += it.key() == "cmd" ? 1u : 0u;
        argses += it.key() == "args" ? 1u : 0u;
    }
    if (cmds > 1 || argses > 1) return std::unexpected(std::string("invalid bridge message: duplicate member"));
    BridgeCall call;
    auto cmd = parsed->find("cmd");
    if (cmd == parsed->end() || !cmd->is_string() || cmd->get<std::string>().empty()) {
        return std::unexpected(std::string("invalid bridge message: `cmd` must be a non-empty string"));
    }
    call.cmd = cmd->get<std::string>();
    if (auto args = parsed->find("args"); args != parsed->end() && !args->is_null()) {
        if (!args->is_object()) return std::unexpected(std::string("invalid bridge message: `args` must be an object"));
        call.args = *args;
    }
    return call;
}

std::string to_compact_sized(const Json& value, std::size_t expected_size) {
    std::string out;
    out.reserve(expected_size);
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                              Json::error_handler_t::replace);
    writer.dump(value, false, false, 0);
    return out;
}

std::size_t reply_text_size_hint(const Json& envelope) {
    // A reply's bulk is one text (a file read as base64): room for it and the envelope around it.
    constexpr std::size_t kRoom = 256;
    for (const char* key : {"value", "error"}) {
        if (auto it = envelope.find(key); it != envelope.end() && it->is_string()) {
            return it->get_ref<const std::string&>().size() + kRoom;
        }
    }
    return kRoom;
}

std::string reply_envelope(Reply reply) {
    Json out = Json::object();
    out["ok"] = reply.has_value();
    if (reply) {
        out["value"] = std::move(*reply);
    } else {
        out["error"] = std::move(reply).error();
    }
    return to_compact_sized(out, reply_text_size_hint(out));
}

bool is_valid_event_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '/' || c == ':' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
    return fmt::format("window.__CORVANE_DELIVER__&&window.__CORVANE_DELIVER__({},{});", to_compact(Json(event)),
                       payload_json);
}

namespace {

// `LABEL` and `CHANNEL` are replaced when the script is made for a window.
constexpr std::string_view kBridgeTemplate = R"JS((function () {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__CORVANE__")) return;
  const channel = window.webkit.messageHandlers[CHANNEL];
  const label = LABEL;
  // Listeners in the order they were added, and by the id the shell gave each.
  const listeners = new Set();
  const listenerIds = new Map();

  async function invoke(cmd, args) {
    if (typeof cmd !== "string") throw new TypeError("command name must be a string");
    const text = await channel.postMessage(JSON.stringify({ cmd, args: args === undefined ? {} : args }));
    const reply = JSON.parse(text);
    if (reply.ok) return reply.value;
    throw reply.error;
  }
  // The listener is in place before the shell hears of it: what the shell held for this window
  // until its page listens comes right behind the answer, and must find every listener asked for
  // so far, including those whose answers are still on their way.
  async function listen(event, handler) {
    if (typeof handler !== "function") throw new TypeError("listener must be a function");
    const entry = { event, handler };
    listeners.add(entry);
    try {
      const id = await invoke("plugin:event|listen", { event });
      listenerIds.set(id, entry);
      return id;
    } catch (e) {
      listeners.delete(entry);
      throw e;
    }
  }
  function unlisten(event, id) {
    const entry = listenerIds.get(id);
    if (!entry) return;
    listenerIds.delete(id);
    listeners.delete(entry);
    invoke("plugin:event|unlisten", { event, id }).catch(() => {});
  }
  const orNull = (v) => (v === undefined ? null : v);
  const emit = (event, payload) => invoke("plugin:event|emit", { event, payload: orNull(payload) });
  const emitTo = (target, event, payload) =>
    invoke("plugin:event|emit_to", { target, event, payload: orNull(payload) });
  function deliver(event, payload) {
    for (const entry of Array.from(listeners)) {
      if (entry.event !== event) continue;
      try {
        entry.handler(payload);
      } catch (e) {
        console.error(e);
      }
    }
  }
  const windowOp = (op, extra) => invoke("plugin:window|" + op, Object.assign({ label }, extra || {}));
  const windowOps = Object.freeze({
    label,
    show: () => windowOp("show"),
    hide: () => windowOp("hide"),
    setFocus: () => windowOp("set_focus"),
    minimize: () => windowOp("minimize"),
    unminimize: () => windowOp("unminimize"),
    toggleMaximize: () => windowOp("toggle_maximize"),
    setTitle: (title) => windowOp("set_title", { title }),
    title: () => windowOp("title"),
    isVisible: () => windowOp("is_visible"),
    isFocused: () => windowOp("is_focused"),
    innerSize: () => windowOp("inner_size"),
    setSize: (width, height) => windowOp("set_size", { width, height }),
    setPosition: (x, y) => windowOp("set_position", { x, y }),
    startDragging: () => windowOp("start_dragging"),
  });
  const facility = (name, op, args) => invoke("plugin:" + name + "|" + op, args || {});
  const bridge = Object.freeze({ label, invoke, listen, unlisten, emit, emitTo, window: windowOps, facility });
  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, "__CORVANE__", Object.assign({ value: bridge }, fixed));
  Object.defineProperty(window, "__CORVANE_DELIVER__", Object.assign({ value: deliver }, fixed));
})();
)JS";

void replace_all(std::string& s, std::string_view what, std::string_view with) {
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
}

}  // namespace

std::string bridge_script(std::string_view label) {
    std::string script(kBridgeTemplate);
    replace_all(script, "CHANNEL", to_compact(Json(kBridgeChannel)));
    replace_all(script, "LABEL", to_compact(Json(label)));
    return script;
}

}  // namespace corvane::shell

#include "shell/event_facility.hpp"

#include <optional>

#include "shell/app.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell {

bool EventFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op != "emit" && op != "emit_to" && op != "listen" && op != "unlisten") return false;
    CORVANE_FACILITY_ARG(event, std::string, inv, "event");
    if (!is_valid_event_name(event)) {
        inv.reject(Json("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
        return true;
    }
    if (op == "listen") {
        inv.resolve(Json(next_listener_.fetch_add(1)));
        // Queued behind the reply. WebKit may still run what the host held for the page before the
        // page has taken the reply, which is why the bridge puts the listener in place first.
        app.post_main([&app, label = inv.window, event] { app.host().page_listens(label, event); });
        return true;
    }
    if (op == "unlisten") {
        inv.resolve(Json(nullptr));
        return true;
    }
    const Json payload = inv.args.contains("payload") ? inv.args.at("payload") : Json(nullptr);
    std::optional<std::string> target;
    if (op == "emit_to") {
        CORVANE_FACILITY_ARG(label, std::string, inv, "target");
        target = label;
    }
    // Queued behind the reply, as an event emitted from native code would be.
    inv.resolve(Json(nullptr));
    app.post_main([&app, target, event, text = to_compact(payload)] { app.deliver_page_event(target, event, text); });
    return true;
}

}  // namespace corvane::shell

#include "shell/gtk/page_marks.hpp"

#include <cstdlib>
#include <string_view>

#include "shell/startup_marks.hpp"

namespace corvane::shell::gtk {
namespace {

constexpr const char* kChannel = "corvaneStartupMarks";

// The page's own timing, in the page's clock turned into ms since the epoch: its paint entries,
// the marks the web application sets while it starts ("corvane:<name>", posted as <name>), and
// the document's stages once it has loaded.
constexpr const char* kTimingScript = R"js((() => {
  const post = (name, at) => window.webkit.messageHandlers.corvaneStartupMarks.postMessage(
    name + ' ' + (performance.timeOrigin + at));
  const observe = (type, each) => {
    try {
      new PerformanceObserver((list) => list.getEntries().forEach(each)).observe({ type, buffered: true });
    } catch (_) {}
  };
  observe('paint', (e) => post(e.name, e.startTime));
  observe('mark', (e) => { if (e.name.startsWith('corvane:')) post(e.name.slice(8), e.startTime); });
  post('navigation-start', 0);
  addEventListener('load', () => setTimeout(() => {
    const n = performance.getEntriesByType('navigation')[0];
    if (!n) return;
    post('response-end', n.responseEnd);
    post('dom-interactive', n.domInteractive);
    post('dom-content-loaded', n.domContentLoadedEventStart);
    post('load-event', n.loadEventStart);
  }, 0));
})();)js";

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer label) {
    const char* name = nullptr;
    switch (event) {
        case WEBKIT_LOAD_STARTED: name = "load-started"; break;
        case WEBKIT_LOAD_COMMITTED: name = "load-committed"; break;
        case WEBKIT_LOAD_FINISHED: name = "load-finished"; break;
        default: return;
    }
    startup_mark(static_cast<const char*>(label), name);
}

void on_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer label) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    char* text = jsc_value_to_string(value);
    const std::string_view message(text);
    const auto space = message.find(' ');
    if (space != std::string_view::npos) {
        const std::string name(message.substr(0, space));
        char* end = nullptr;
        const double at = std::strtod(text + space + 1, &end);
        if (end != text + space + 1) startup_mark_at(at, static_cast<const char*>(label), name);
    }
    g_free(text);
}

}  // namespace

void watch_page_marks(WebKitWebView* view, WebKitUserContentManager* content, const std::string& label) {
    if (!startup_marks_enabled()) return;
    g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), g_strdup(label.c_str()),
                          [](gpointer data, GClosure*) { g_free(data); }, static_cast<GConnectFlags>(0));
    WebKitUserScript* script = webkit_user_script_new(kTimingScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, kChannel);
    g_signal_connect_data(content, (std::string("script-message-received::") + kChannel).c_str(),
                          G_CALLBACK(on_paint_message), g_strdup(label.c_str()),
                          [](gpointer data, GClosure*) { g_free(data); }, static_cast<GConnectFlags>(0));
}

}  // namespace corvane::shell::gtk

#include "shell/gtk/web_window.hpp"

#include <atomic>

#include <gdk/gdkx.h>

#include <fmt/format.h>

#include "common/log.hpp"
#include "common/text.hpp"
#include "shell/app.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gio_open.hpp"
#include "shell/gtk/page_marks.hpp"

namespace corvane::shell::gtk {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::window";

// Answers one bridge call. The reply may come from any thread; the script reply is only touched
// on the main thread. Dropped without a reply, it still answers so that the page's promise ends.
class ScriptReplyResponder final : public Responder {
public:
    ScriptReplyResponder(App& app, WebKitScriptMessageReply* reply, JSCContext* context)
        : app_(app), reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
    ~ScriptReplyResponder() override {
        if (!replied_.exchange(true)) {
            send(std::unexpected(Json("command ended without a reply")));
        } else if (reply_ != nullptr) {
            release(reply_, context_);
        }
    }
    void reply(Reply r) override {
        if (replied_.exchange(true)) {
            log::warn(kTarget, "second reply ignored");
            return;
        }
        send(std::move(r));
        reply_ = nullptr;
        context_ = nullptr;
    }

private:
    static void release(WebKitScriptMessageReply* reply, JSCContext* context) {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    void send(Reply r) {
        auto* reply = reply_;
        auto* context = context_;
        app_.post_main([reply, context, text = reply_envelope(std::move(r))] {
            JSCValue* value = jsc_value_new_string(context, text.c_str());
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
            release(reply, context);
        });
    }

    App& app_;
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
    std::atomic<bool> replied_{false};
};

void reply_now(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& r) {
    JSCValue* value = jsc_value_new_string(context, reply_envelope(r).c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

constexpr const char* kFirstPaintChannel = "corvaneFirstPaint";

// Tells the program once the page has painted its first contentful frame (the browser's own paint
// entry, so that it means what a user sees) and its application has committed its first screen
// (the page's "corvane:app-commit" mark). The first frame is the start-up splash of the page's own
// markup, painted before its scripts run; the scripts still have their work to do, which is why the
// mark counts too. Without the timing interface it says so at once rather than never.
constexpr const char* kFirstPaintScript = R"js((() => {
  const tell = () => window.webkit.messageHandlers.corvaneFirstPaint.postMessage('');
  try {
    const waiting = new Set(['first-contentful-paint', 'corvane:app-commit']);
    const observer = new PerformanceObserver((list) => {
      for (const e of list.getEntries()) waiting.delete(e.name);
      if (waiting.size > 0) return;
      observer.disconnect();
      tell();
    });
    observer.observe({ type: 'paint', buffered: true });
    observer.observe({ type: 'mark', buffered: true });
  } catch (_) {
    tell();
  }
})();)js";

GdkPixbuf* icon_pixbuf(const config::Icon& icon) {
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

}  // namespace

WebWindow::WebWindow(App& app, const config::WindowDefinition& def, const WebWindowSetup& setup,
                     std::function<void(WebWindow*)> on_closed)
    : app_(app),
      def_(def),
      label_(def.label),
      on_closed_(std::move(on_closed)),
      on_first_paint_(setup.on_first_paint),
      context_(setup.context),
      automation_(setup.automation),
      guard_navigation_(setup.guard_navigation) {
    content_ = webkit_user_content_manager_new();
    const std::string allow = fmt::format("{}://*/*", kAppScheme);
    const char* allow_list[] = {allow.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(bridge_script(label_).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    const std::string channel(kBridgeChannel);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, channel.c_str(), nullptr);
    g_signal_connect(content_, ("script-message-with-reply-received::" + channel).c_str(), G_CALLBACK(on_message), this);
    if (on_first_paint_) {
        WebKitUserScript* paint = webkit_user_script_new(kFirstPaintScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content_, paint);
        webkit_user_script_unref(paint);
        webkit_user_content_manager_register_script_message_handler(content_, kFirstPaintChannel);
        g_signal_connect(content_, (std::string("script-message-received::") + kFirstPaintChannel).c_str(),
                         G_CALLBACK(on_first_paint_message), this);
    }

    // A page the user waits for starts loading before its window is built: the load starts the
    // view's web process, which loads its libraries meanwhile (building the first window, with
    // GTK's theme, takes a few tens of milliseconds).
    if (setup.load_at_once) {
        make_view(setup.related);
        start_load();
    }

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    apply_definition(setup.icon);
    // Hidden windows exist on the display too, with their hints set, ready to be shown.
    gtk_widget_realize(window_);
    if (view_ != nullptr) {
        attach_view();
    } else if (!setup.defer_view) {
        create_view(setup.related);
    }
}

void WebWindow::create_view(WebKitWebView* related) {
    if (view_ != nullptr || destroyed_) return;
    make_view(related);
    attach_view();
}

void WebWindow::make_view(WebKitWebView* related) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Accelerated compositing costs each web process about 25 MiB (measured with four windows:
    // 452 MiB with it, 352 MiB without); these pages are plain documents that do not need it.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    // A view that shares no process starts a web process of its own as soon as it exists.
    if (related != nullptr) {
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                             content_, "settings", settings, "is-controlled-by-automation",
                                             automation_ ? TRUE : FALSE, nullptr));
    } else {
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                             content_, "settings", settings, "is-controlled-by-automation",
                                             automation_ ? TRUE : FALSE, nullptr));
    }
    g_object_unref(settings);
    g_object_ref_sink(view_);  // kept beyond the window's destruction until this object goes
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
    watch_page_marks(view_, content_, label_);
    if (def_.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
}

void WebWindow::attach_view() {
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
}

WebWindow::~WebWindow() {
    g_signal_handlers_disconnect_by_data(content_, this);
    if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
    if (!destroyed_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
    g_object_unref(window_);
    if (view_ != nullptr) g_object_unref(view_);
    g_object_unref(content_);
}

void WebWindow::apply_definition(const config::Icon* icon) {
    GtkWindow* w = window();
    if (def_.title) gtk_window_set_title(w, def_.title->c_str());
    gtk_window_set_default_size(w, def_.size.width, def_.size.height);
    apply_size_limits(def_.size);
    if (def_.centered) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
    if (def_.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(window_);
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
        gtk_widget_set_app_paintable(window_, TRUE);
    }
    gtk_window_set_decorated(w, def_.decorations ? TRUE : FALSE);
    gtk_window_set_deletable(w, def_.closable ? TRUE : FALSE);
    always_on_top_ = def_.always_on_top;
    gtk_window_set_keep_above(w, def_.always_on_top ? TRUE : FALSE);
    gtk_window_set_skip_taskbar_hint(w, def_.in_taskbar ? FALSE : TRUE);
    gtk_window_set_skip_pager_hint(w, def_.in_taskbar ? FALSE : TRUE);
    gtk_window_set_accept_focus(w, def_.focusable ? TRUE : FALSE);
    gtk_window_set_focus_on_map(w, def_.focus ? TRUE : FALSE);
    if (def_.maximized) gtk_window_maximize(w);
    if (def_.fullscreen) gtk_window_fullscreen(w);
    if (icon != nullptr && !icon->rgba.empty()) {
        GdkPixbuf* pixbuf = icon_pixbuf(*icon);
        gtk_window_set_icon(w, pixbuf);
        g_object_unref(pixbuf);
    }
    // The window manager draws the shadow of a decorated window; an undecorated one has none.
}

void WebWindow::apply_size_limits(const config::Size& size) {
    // A window the user may not resize is held at its size by equal minimum and maximum hints;
    // GTK's own non-resizable mode would size it to the web view's natural size instead.
    GdkGeometry geometry{};
    int hints = 0;
    if (!def_.resizable) {
        geometry.min_width = geometry.max_width = size.width;
        geometry.min_height = geometry.max_height = size.height;
        hints = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
    } else {
        if (def_.min_size) {
            geometry.min_width = def_.min_size->width;
            geometry.min_height = def_.min_size->height;
            hints |= GDK_HINT_MIN_SIZE;
        }
        if (def_.max_size) {
            geometry.max_width = def_.max_size->width;
            geometry.max_height = def_.max_size->height;
            hints |= GDK_HINT_MAX_SIZE;
        }
    }
    if (hints != 0) gtk_window_set_geometry_hints(window(), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void WebWindow::resize(int width, int height) {
    if (destroyed_) return;
    if (!def_.resizable) apply_size_limits({width, height});
    gtk_window_resize(window(), width, height);
}

void WebWindow::load() {
    create_view(nullptr);
    start_load();
}

void WebWindow::start_load() {
    if (view_ != nullptr) webkit_web_view_load_uri(view_, page_url(def_.url).c_str());
}

void WebWindow::show() {
    if (destroyed_) return;
    gtk_widget_show(window_);
}

void WebWindow::hide() {
    if (destroyed_) return;
    gtk_widget_hide(window_);
}

void WebWindow::focus() {
    if (destroyed_) return;
    gtk_window_present(window());
}

void WebWindow::bring_forward() {
    if (destroyed_) return;
    GtkWindow* w = window();
    gtk_window_deiconify(w);
    gtk_widget_show(window_);
    guint32 stamp = GDK_CURRENT_TIME;
    GdkWindow* gdk = gtk_widget_get_window(window_);
    if (gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) stamp = gdk_x11_get_server_time(gdk);
    gtk_window_present_with_time(w, stamp);
}

void WebWindow::evaluate(const std::string& script) {
    // Before its view exists a window has no page to tell anything.
    if (destroyed_ || view_ == nullptr) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void WebWindow::deliver_to_page(const std::string& event, const std::string& payload_json) {
    if (destroyed_) return;
    if (hold_.offer(event, payload_json, PageEventHold::Clock::now())) {
        evaluate(event_delivery_script(event, payload_json));
        return;
    }
    // A page that never listens for what it is sent, or never loads: say so once in a while.
    if (hold_.dropped() > dropped_logged_ && (dropped_logged_ == 0 || hold_.dropped() - dropped_logged_ >= 100)) {
        log::warn(kTarget, "window `{}`: {} events held for a page that did not listen for them were dropped",
                  label_, hold_.dropped());
        dropped_logged_ = hold_.dropped();
    }
}

void WebWindow::page_listens(std::string_view event) {
    if (destroyed_) return;
    for (const auto& held : hold_.page_listens(event, PageEventHold::Clock::now())) {
        evaluate(event_delivery_script(held.name, held.payload_json));
    }
}

gboolean WebWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    JSCContext* context = jsc_value_get_context(value);
    // Message handlers are exposed to whatever page the view shows: only our own pages may call.
    const char* uri = webkit_web_view_get_uri(self->view_);
    if (uri == nullptr || !is_app_page(uri)) {
        log::warn(kTarget, "refused a bridge call from {} in window `{}`", uri ? text::url_for_log(uri) : "(no page)",
                  self->label_);
        reply_now(reply, context, std::unexpected(Json("bridge calls are accepted only from the application's pages")));
        return TRUE;
    }
    if (!jsc_value_is_string(value)) {
        reply_now(reply, context, std::unexpected(Json("invalid bridge message: expected a string")));
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    auto call = parse_bridge_message(text);
    g_free(text);
    if (!call) {
        reply_now(reply, context, std::unexpected(Json(call.error())));
        return TRUE;
    }
    Invocation inv;
    inv.cmd = std::move(call->cmd);
    inv.args = std::move(call->args);
    inv.window = self->label_;
    inv.responder = std::make_shared<ScriptReplyResponder>(self->app_, reply, context);
    self->app_.handle_invocation(std::move(inv));
    return TRUE;
}

gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    if (!self->guard_navigation_) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
                      type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    auto verdict = decide_navigation(uri ? uri : "", link);
    if (verdict == NavigationDecision::Allow && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (verdict == NavigationDecision::OpenExternally) {
        if (auto opened = open_uri_with_default_app(uri); !opened) {
            log::warn(kTarget, "could not open {}: {:#}", text::url_for_log(uri), opened.error());
        }
    } else if (verdict == NavigationDecision::Block) {
        log::warn(kTarget, "blocked navigation of window `{}` to {}", self->label_, text::url_for_log(uri ? uri : ""));
    }
    return TRUE;
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    // A load replaces the page: what the old document listened for no longer counts from the
    // load's start (events sent meanwhile wait for the new document), and again at the commit,
    // since the old document runs until then and may still have asked.
    // The same goes for deciding the window's close requests.
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) {
        auto* self = static_cast<WebWindow*>(data);
        self->hold_.page_replaced();
        self->take_close_requests_ = false;
    }
}

void WebWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    self->hold_.page_replaced();
    self->take_close_requests_ = false;
    log::error(kTarget, "web process of window `{}` ended ({}); reloading", self->label_, static_cast<int>(reason));
    webkit_web_view_reload(view);
}

bool WebWindow::takes_close_requests() const {
    return take_close_requests_ && !destroyed_ && view_ != nullptr && hold_.page_has_listened(kCloseRequestedEvent);
}

void WebWindow::close() {
    if (destroyed_) return;
    destroyed_ = true;
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    if (on_closed_) on_closed_(this);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    if (self->takes_close_requests()) {
        // Straight to the page, never held: a request the page hears of later is no request.
        self->evaluate(event_delivery_script(kCloseRequestedEvent, to_compact(Json{{"label", self->label_}})));
        return TRUE;
    }
    self->close();
    return TRUE;
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // Only to a page that asked: nobody else needs the many events of a drag held for them.
    if (self->destroyed_ || self->view_ == nullptr || !self->hold_.page_has_listened(kMovedEvent)) return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(self->window_), &x, &y);
    if (self->told_position_ == std::pair{x, y}) return FALSE;
    self->told_position_ = std::pair{x, y};
    const int scale = gtk_widget_get_scale_factor(self->window_);
    self->evaluate(event_delivery_script(kMovedEvent, to_compact(Json{{"x", x * scale}, {"y", y * scale}})));
    return FALSE;
}

void WebWindow::on_first_paint_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto* self = static_cast<WebWindow*>(data);
    // Only our own pages count; the message handler is there for whatever the view shows.
    const char* uri = self->view_ ? webkit_web_view_get_uri(self->view_) : nullptr;
    if (uri == nullptr || !is_app_page(uri)) return;
    if (self->on_first_paint_) self->on_first_paint_();
}

void WebWindow::on_view_close(WebKitWebView*, gpointer data) {
    // The page's own `window.close()`, or the automation session closing it: no request to ask.
    static_cast<WebWindow*>(data)->close();
}

}  // namespace corvane::shell::gtk

#pragma once
// One configured window: a GTK window holding a web view with its own content manager, so that
// a bridge call always says which window it came from.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/app_config.hpp"
#include "shell/page_event_hold.hpp"

namespace corvane::shell {
class App;
}

namespace corvane::shell::gtk {

// Told to a page that takes its window's close requests, with {"label"}.
inline constexpr std::string_view kCloseRequestedEvent = "window:close-requested";
// The window's place changed ({x, y}: its outer position in physical pixels, as the window
// facility's outer_position reports it). A drag the window manager runs ends without any button
// release reaching the page, so this is how a page learns where it was dragged to.
inline constexpr std::string_view kMovedEvent = "window:moved";

struct WebWindowSetup {
    WebKitWebContext* context = nullptr;
    WebKitWebView* related = nullptr;  // shares this view's web process when set
    bool automation = false;
    const config::Icon* icon = nullptr;
    // Keeps the view on the application's scheme. Only the bridge's own tests turn it off, to
    // load a page of another origin and see its calls refused.
    bool guard_navigation = true;
    // The view (and with it a web process, unless it shares one) comes only with create_view or
    // load; until then the window exists without a page.
    bool defer_view = false;
    // The view is made and its page starts loading at once, before the window around it is built.
    bool load_at_once = false;
    // Called (on the main thread) when a page of this window has painted its first contentful
    // frame and its application has committed its first screen, each time one does.
    std::function<void()> on_first_paint;
};

class WebWindow {
public:
    WebWindow(App& app, const config::WindowDefinition& def, const WebWindowSetup& setup,
              std::function<void(WebWindow*)> on_closed);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] const config::WindowDefinition& definition() const { return def_; }
    [[nodiscard]] GtkWindow* window() const { return GTK_WINDOW(window_); }
    [[nodiscard]] WebKitWebView* view() const { return view_; }  // null until the view exists

    // Creates the view, sharing the web process of `related` when given. Does nothing when it
    // exists already.
    void create_view(WebKitWebView* related);
    [[nodiscard]] bool always_on_top() const { return always_on_top_; }

    // Loads the window's page, creating its view (with a web process of its own) if needed.
    void load();
    // Sets the size; for a window the user cannot resize, its fixed size.
    void resize(int width, int height);
    void show();
    void hide();
    void focus();
    // Out of the minimised state, shown and focused, stamped with the X server's time: window
    // managers refuse focus requests that carry no time or an old one.
    void bring_forward();
    void evaluate(const std::string& script);
    // An event addressed to this window: to its page now when the page has listened for it,
    // else once it does (see PageEventHold).
    void deliver_to_page(const std::string& event, const std::string& payload_json);
    // The window's page has asked to listen for `event`.
    void page_listens(std::string_view event);

    // Whether the page decides this window's close requests (the user's close button, the
    // window manager's close). While it does, and has listened for kCloseRequestedEvent, a close
    // request is only told to the page, which may keep the window or `close` it; otherwise the
    // window closes. Every new document starts without: a page that crashed or reloaded before
    // it asked again never keeps the window open.
    void take_close_requests(bool take) { take_close_requests_ = take; }
    [[nodiscard]] bool takes_close_requests() const;
    // Closes the window for real (the page's decision, the page's own `window.close()`).
    void close();

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static void on_first_paint_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

    void make_view(WebKitWebView* related);
    void attach_view();
    void start_load();
    void apply_definition(const config::Icon* icon);
    void apply_size_limits(const config::Size& size);

    App& app_;
    config::WindowDefinition def_;
    std::string label_;
    std::function<void(WebWindow*)> on_closed_;
    std::function<void()> on_first_paint_;
    WebKitWebContext* context_ = nullptr;
    bool automation_ = false;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool always_on_top_ = false;
    bool guard_navigation_ = true;
    bool destroyed_ = false;
    bool take_close_requests_ = false;
    PageEventHold hold_;
    std::size_t dropped_logged_ = 0;
    // The place last told to the page.
    std::optional<std::pair<int, int>> told_position_;
};

}  // namespace corvane::shell::gtk

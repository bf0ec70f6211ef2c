#include "shell/gtk/gtk_host.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "common/log.hpp"
#include "shell/app.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/gtk/asset_scheme.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/gtk/window_facility.hpp"
#include "shell/paths.hpp"
#include "shell/startup_marks.hpp"

namespace corvane::shell::gtk {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell";

gboolean run_job(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }

WebKitWebContext* make_context() {
    // Site data (local storage, caches) under the application's own folders.
    auto data = app_data_dir();
    if (!data) return webkit_web_context_new();
    const auto base = (*data / "webview").string();
    const auto cache = (*data / "webview-cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", base.c_str(),
                                                                        "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // Every page comes from the embedded scheme: there is nothing worth keeping in memory caches.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

}  // namespace

GtkHost::GtkHost(GtkHostOptions options)
    : options_(options), window_facility_(std::make_unique<WindowFacility>(*this)) {}

GtkHost::~GtkHost() {
    stop_waiting();
    windows_.clear();
    if (context_ != nullptr) g_object_unref(context_);
}

void GtkHost::post_main(std::function<void()> job) {
    // Always queued, even from the main thread, so that a caller never runs a job re-entrantly.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), delete_job);
}

void GtkHost::deliver_event(const std::optional<std::string>& target, const std::string& event,
                            const std::string& payload_json) {
    if (target) {
        // An event for one window waits for that window's page to listen for it.
        if (WebWindow* w = window(*target)) w->deliver_to_page(event, payload_json);
        return;
    }
    const auto script = event_delivery_script(event, payload_json);
    for (auto& w : windows_) w->evaluate(script);
}

void GtkHost::page_listens(std::string_view label, std::string_view event) {
    if (WebWindow* w = window(label)) w->page_listens(event);
}

WebWindow& GtkHost::add_window(std::unique_ptr<WebWindow> window) {
    windows_.push_back(std::move(window));
    return *windows_.back();
}

WebWindow* GtkHost::window(std::string_view label) {
    for (auto& w : windows_) {
        if (w->label() == label) return w.get();
    }
    return nullptr;
}

bool GtkHost::has_window(std::string_view label) const {
    return std::any_of(windows_.begin(), windows_.end(), [label](const auto& w) { return w->label() == label; });
}

bool GtkHost::bring_forward(std::string_view label) {
    WebWindow* w = window(label);
    if (w == nullptr) return false;
    w->bring_forward();
    return true;
}

std::optional<WindowGeometry> GtkHost::window_geometry(std::string_view label) const {
    for (const auto& w : windows_) {
        if (w->label() != label) continue;
        GtkWindow* gw = w->window();
        WindowGeometry g;
        gtk_window_get_position(gw, &g.frame.x, &g.frame.y);
        gtk_window_get_size(gw, &g.frame.width, &g.frame.height);
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(gw));
        const auto state = gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
        g.maximized = (state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        g.fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        g.visible = gtk_widget_get_visible(GTK_WIDGET(gw)) != FALSE;
        return g;
    }
    return std::nullopt;
}

void GtkHost::apply_window_geometry(std::string_view label, const WindowGeometry& g) {
    WebWindow* w = window(label);
    if (w == nullptr) return;
    GtkWindow* gw = w->window();
    gtk_window_move(gw, g.frame.x, g.frame.y);
    w->resize(g.frame.width, g.frame.height);
    if (g.maximized) gtk_window_maximize(gw);
    if (g.fullscreen) gtk_window_fullscreen(gw);
}

std::vector<Rect> GtkHost::monitor_areas() const {
    std::vector<Rect> out;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return out;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        GdkRectangle r;
        gdk_monitor_get_geometry(m, &r);
        const Rect rect{r.x, r.y, r.width, r.height};
        if (m == primary) {
            out.insert(out.begin(), rect);
        } else {
            out.push_back(rect);
        }
    }
    return out;
}

std::vector<std::string> GtkHost::labels() const {
    std::vector<std::string> out;
    for (const auto& w : windows_) out.push_back(w->label());
    return out;
}

Facility* GtkHost::facility(std::string_view name) {
    return name == window_facility_->name() ? window_facility_.get() : nullptr;
}

void GtkHost::create_windows(App& app) {
    context_ = make_context();
    startup_mark({}, "web-context");
    register_asset_scheme(context_, app.context().assets);
    if (options_.automation) {
        webkit_web_context_set_automation_allowed(context_, TRUE);
        g_signal_connect(context_, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                             auto* host = static_cast<GtkHost*>(self);
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, "corvane-hud");
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             // A driver that asks for a new browsing context gets the main view.
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer h) -> WebKitWebView* {
                                                  auto* w = static_cast<GtkHost*>(h)->window("main");
                                                  return w ? w->view() : nullptr;
                                              }),
                                              host);
                         }),
                         this);
    }

    // The windows shown at start come first, each with a web process of its own: their pages are
    // what the user waits for. The windows hidden at start (the overlays) share one web process,
    // which a crash there reloads together. That process and their pages come only once the first
    // shown page has painted and its application is up (see HiddenLoadGate): started with the
    // shown one, they took the processor from it while it started, and delayed its first paint by
    // about a tenth of a second (and its application's first screen, after its splash, by more).
    const auto& defs = app.context().config->windows;
    WebKitWebView* first = nullptr;
    hidden_gate_.emplace(HiddenLoadGate::Timing{kHiddenLoadGrace, kHiddenLoadDelay}, HiddenLoadGate::Clock::now());
    for (const bool shown : {true, false}) {
        for (const auto& def : defs) {
            if (def.visible != shown) continue;
            WebWindowSetup setup;
            setup.context = context_;
            if (options_.shared_web_process) {
                // One process for all: a view of its own costs no process, so they all come now.
                setup.related = first;
            } else if (!shown) {
                setup.defer_view = true;
            }
            setup.load_at_once = shown;
            setup.automation = options_.automation;
            setup.icon = app.context().default_icon;
            const bool waited_for = shown && waiting_view_ == nullptr;
            if (waited_for) {
                setup.on_first_paint = [this] {
                    if (!hidden_gate_) return;
                    hidden_gate_->shown_painted();
                    update_hidden_load();
                };
            }
            auto w = std::make_unique<WebWindow>(app, def, setup, [this](WebWindow* closed) { on_window_closed(closed); });
            if (first == nullptr) first = w->view();
            if (shown) {
                if (waited_for) {
                    waiting_view_ = w->view();
                    g_signal_connect(waiting_view_, "load-changed", G_CALLBACK(on_shown_load_changed), this);
                }
            }
            if (w->view() != nullptr) startup_mark(def.label, "view-created");
            windows_.push_back(std::move(w));
        }
    }
    // Listed in the configuration's order all the same (window lists, event delivery).
    auto position = [&defs](const std::unique_ptr<WebWindow>& w) {
        return std::find_if(defs.begin(), defs.end(), [&w](const auto& d) { return d.label == w->label(); }) -
               defs.begin();
    };
    std::stable_sort(windows_.begin(), windows_.end(),
                     [&position](const auto& a, const auto& b) { return position(a) < position(b); });
    if (waiting_view_ == nullptr) hidden_gate_->shown_closed();  // no shown page to wait for
    update_hidden_load();
    for (auto& w : windows_) {
        if (!w->definition().visible) continue;
        w->show();
        if (w->definition().focus) w->focus();
    }
}

void GtkHost::on_shown_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* host = static_cast<GtkHost*>(self);
    if (event != WEBKIT_LOAD_FINISHED || !host->hidden_gate_) return;
    host->hidden_gate_->shown_loaded(HiddenLoadGate::Clock::now());
    host->update_hidden_load();
}

void GtkHost::update_hidden_load() {
    if (hidden_loaded_ || !hidden_gate_) return;
    const auto now = HiddenLoadGate::Clock::now();
    if (hidden_gate_->is_open(now)) {
        load_hidden_windows();
        return;
    }
    if (hidden_load_timer_ != 0) g_source_remove(hidden_load_timer_);
    hidden_load_timer_ = g_timeout_add(static_cast<guint>(hidden_gate_->remaining(now).count()), [](gpointer self) -> gboolean {
        auto* host = static_cast<GtkHost*>(self);
        host->hidden_load_timer_ = 0;
        host->update_hidden_load();
        return G_SOURCE_REMOVE;
    }, this);
}

void GtkHost::stop_waiting() {
    // The view goes with its window: nothing may stay connected to it, or fire for it, after.
    if (waiting_view_ != nullptr) {
        g_signal_handlers_disconnect_by_data(waiting_view_, this);
        waiting_view_ = nullptr;
    }
    if (hidden_load_timer_ != 0) {
        g_source_remove(hidden_load_timer_);
        hidden_load_timer_ = 0;
    }
}

void GtkHost::load_hidden_windows() {
    if (hidden_loaded_) return;
    hidden_loaded_ = true;
    startup_mark({}, "hidden-load");
    stop_waiting();
    WebKitWebView* first_hidden = nullptr;
    for (auto& w : windows_) {
        if (w->definition().visible) continue;
        const bool made_now = w->view() == nullptr;
        if (made_now) {
            w->create_view(options_.web_process_per_view ? nullptr : first_hidden);
            startup_mark(w->label(), "view-created");
        }
        if (first_hidden == nullptr) first_hidden = w->view();
        w->load();
    }
    drop_start_switches();
}

void GtkHost::drop_start_switches() {
    // The web processes have started with them (GDK in a web process opens the display too);
    // what the program starts from now on, a browser through the opener say, must not inherit
    // switches meant for this program's start.
    if (options_.drop_gdk_gl_after_start) g_unsetenv("GDK_GL");
    if (options_.drop_dmabuf_switch_after_start) g_unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");
}

void GtkHost::on_window_closed(WebWindow* closed) {
    log::info(kTarget, "window `{}` closed", closed->label());
    if (waiting_view_ != nullptr && closed->view() == waiting_view_ && hidden_gate_) {
        hidden_gate_->shown_closed();
        update_hidden_load();
    }
    const bool main_closed = closed->label() == options_.main_window;
    // The object goes after the current signal emission has finished with it.
    post_main([this, closed, main_closed] {
        std::erase_if(windows_, [closed](const auto& w) { return w.get() == closed; });
        if (windows_.empty() || main_closed) request_exit(0);
    });
}

void GtkHost::request_exit(int code) {
    post_main([this, code] {
        if (exit_code_) return;
        exit_code_ = code;
        exit_loop();
    });
}

void GtkHost::exit_loop() {
    if (app_ != nullptr && !exit_reported_) {
        exit_reported_ = true;
        app_->report_run_event(RunEvent::ExitRequested);
    }
    if (loop_running_) gtk_main_quit();
}

int GtkHost::run(App& app) {
    app_ = &app;
    g_set_prgname("corvane-hud");
    // The display is opened here rather than when the host is made, so that a later launch can
    // hand over to the running instance without one. Failing here is a failed application build.
    if (!gtk_init_check(nullptr, nullptr)) {
        log::error("corvane_hud_lib", "application error: event loop: cannot open the display");
        return 1;
    }
    // A terminal's Ctrl+C or a session's SIGTERM is an exit request like any other.
    for (int sig : {SIGINT, SIGTERM}) {
        g_unix_signal_add(sig, [](gpointer self) -> gboolean {
            static_cast<GtkHost*>(self)->request_exit(0);
            return G_SOURCE_CONTINUE;
        }, this);
    }
    startup_mark({}, "display-open");
    create_windows(app);
    startup_mark({}, "windows-created");
    app.report_run_event(RunEvent::Ready);
    if (auto r = app.run_setup(); !r) {
        std::fprintf(stderr, "Failed to setup app: %s\n", r.error().full().c_str());
        return 1;
    }
    startup_mark({}, "setup-done");
    if (!exit_code_) {
        loop_running_ = true;
        gtk_main();
        loop_running_ = false;
    }
    app.report_run_event(RunEvent::Exit);
    stop_waiting();
    windows_.clear();
    return exit_code_.value_or(0);
}

}  // namespace corvane::shell::gtk

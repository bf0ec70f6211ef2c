#pragma once
// The window shell: GTK 3 windows with WebKitGTK views that share one web context, the pages
// served from the application's own scheme, and the bridge between pages and the application.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "shell/hidden_load_gate.hpp"
#include "shell/host.hpp"

namespace corvane::shell::gtk {

class WebWindow;
class WindowFacility;

struct GtkHostOptions {
    // Lets WebKitWebDriver drive the views (end-to-end tests).
    bool automation = false;
    // For measuring other process layouts (bench/shell/memory.sh, bench/web): one web process
    // for all views, or one for each. By default each window shown at start has its own and the
    // windows hidden at start share one (see create_windows).
    bool shared_web_process = false;
    bool web_process_per_view = false;
    // Set when the process entry put GDK_GL=disable, or WEBKIT_DISABLE_DMABUF_RENDERER=1, into the
    // environment for the start (see main.cpp): the host takes them out again once every web
    // process of the windows has started.
    bool drop_gdk_gl_after_start = false;
    bool drop_dmabuf_switch_after_start = false;
    // The window whose closing ends the program: the others are overlays of it, and a program
    // left running without it has nothing to show and keeps its single-instance lock, so a new
    // launch would only hand over to it.
    std::string main_window = "main";
};

class GtkHost final : public Host {
public:
    explicit GtkHost(GtkHostOptions options);
    ~GtkHost() override;

    void post_main(std::function<void()> job) override;
    void deliver_event(const std::optional<std::string>& target, const std::string& event,
                       const std::string& payload_json) override;
    void page_listens(std::string_view label, std::string_view event) override;
    int run(App& app) override;
    void request_exit(int code) override;
    [[nodiscard]] Facility* facility(std::string_view name) override;
    [[nodiscard]] bool has_window(std::string_view label) const override;
    bool bring_forward(std::string_view label) override;
    [[nodiscard]] std::vector<std::string> window_labels() const override { return labels(); }
    [[nodiscard]] std::optional<WindowGeometry> window_geometry(std::string_view label) const override;
    void apply_window_geometry(std::string_view label, const WindowGeometry& geometry) override;
    [[nodiscard]] std::vector<Rect> monitor_areas() const override;

    // The window of `label`, or null (also before the windows exist). Main thread.
    [[nodiscard]] WebWindow* window(std::string_view label);
    [[nodiscard]] std::vector<std::string> labels() const;
    // Takes a window made outside the configuration (the bridge's tests); events and the window
    // operations reach it by its label like any other.
    WebWindow& add_window(std::unique_ptr<WebWindow> window);

private:
    // How long the hidden windows wait at most for the first shown page before loading theirs:
    // only for a shown page that never loads, long after a start on a busy machine (where the
    // shown page alone can take 12 s).
    static constexpr std::chrono::milliseconds kHiddenLoadDelay{30000};
    // How long after the first shown page has loaded they wait for its first paint: a page that
    // loads but never paints anything contentful must not keep them back for the whole delay.
    static constexpr std::chrono::milliseconds kHiddenLoadGrace{5000};

    void create_windows(App& app);
    void load_hidden_windows();
    // Loads the hidden windows if the gate is open, else sets the timer for when it opens.
    void update_hidden_load();
    // No more waiting for the shown page: its signal handler and the timer go.
    void stop_waiting();
    void drop_start_switches();
    static void on_shown_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    void on_window_closed(WebWindow* window);
    void exit_loop();

    GtkHostOptions options_;
    App* app_ = nullptr;
    WebKitWebContext* context_ = nullptr;
    std::vector<std::unique_ptr<WebWindow>> windows_;
    std::unique_ptr<WindowFacility> window_facility_;
    std::optional<int> exit_code_;
    bool loop_running_ = false;
    bool exit_reported_ = false;
    WebKitWebView* waiting_view_ = nullptr;  // the shown page the hidden ones wait for
    guint hidden_load_timer_ = 0;
    bool hidden_loaded_ = false;
    std::optional<HiddenLoadGate> hidden_gate_;
};

}  // namespace corvane::shell::gtk

#pragma once
// The window shell: GTK 3 windows with WebKitGTK views that share one web context, the pages
// served from the application's own scheme, and the bridge between pages and the application.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/host.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace corvane::shell::gtk {

class WebWindow;
class WindowFacility;

struct GtkHostOptions {
    // Lets WebKitWebDriver drive the views (end-to-end tests).
    bool automation = false;
    // One web process for all views instead of one per view. Measured at start (bench/shell/
    // memory.sh): about 400 MiB PSS with one per view, about 310 MiB shared. One per view is the
    // default: a crashed page then takes only its own window down and reloads alone.
    bool shared_web_process = false;
};

class GtkHost final : public Host {
public:
    explicit GtkHost(GtkHostOptions options);
    ~GtkHost() override;

    void post_main(std::function<void()> job) override;
    void deliver_event(const std::optional<std::string>& target, const std::string& event,
                       const std::string& payload_json) override;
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

private:
    void create_windows(App& app);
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
};

}  // namespace corvane::shell::gtk

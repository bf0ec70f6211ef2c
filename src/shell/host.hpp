#pragma once
// The event-loop backend under an App: the GTK window shell, or the headless host.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/window_geometry.hpp"

namespace corvane::shell {

class App;
class Facility;

class Host {
public:
    virtual ~Host() = default;

    // Queues `job` for the main thread. Safe from any thread; never waits for the loop.
    virtual void post_main(std::function<void()> job) = 0;

    // Hands an event to the pages: every window when `target` is empty, else the window of that
    // label. Called on the main thread, with the payload as compact JSON text.
    virtual void deliver_event(const std::optional<std::string>& target, const std::string& event,
                               const std::string& payload_json) = 0;

    // The page of the window `label` has asked to listen for `event`. Called on the main thread,
    // queued behind the reply to that call. Hosts without pages have nothing to do.
    virtual void page_listens(std::string_view label, std::string_view event) {
        (void)label;
        (void)event;
    }

    // Runs the loop on the calling (main) thread until the exit; returns the exit code.
    virtual int run(App& app) = 0;

    // Asks the loop to exit with `code`. Safe from any thread.
    virtual void request_exit(int code) = 0;

    // Whether a window of `label` exists (there are none without a window system).
    [[nodiscard]] virtual bool has_window(std::string_view label) const {
        (void)label;
        return false;
    }
    // Brings the window of `label` forward: out of the minimised state, shown, with the keyboard
    // focus. False when there is no such window.
    virtual bool bring_forward(std::string_view label) {
        (void)label;
        return false;
    }

    // Window geometry for the window-state file; nothing without a window system.
    [[nodiscard]] virtual std::vector<std::string> window_labels() const { return {}; }
    [[nodiscard]] virtual std::optional<WindowGeometry> window_geometry(std::string_view label) const {
        (void)label;
        return std::nullopt;
    }
    virtual void apply_window_geometry(std::string_view label, const WindowGeometry& geometry) {
        (void)label;
        (void)geometry;
    }
    // The monitors' areas, the primary first.
    [[nodiscard]] virtual std::vector<Rect> monitor_areas() const { return {}; }

    // A facility the host itself answers (the window operations), or null.
    [[nodiscard]] virtual Facility* facility(std::string_view name) {
        (void)name;
        return nullptr;
    }
};

}  // namespace corvane::shell

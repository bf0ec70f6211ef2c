#include "shell/gtk/window_facility.hpp"

#include <functional>
#include <unordered_map>

#include "shell/facility_args.hpp"
#include "shell/gtk/gtk_host.hpp"
#include "shell/gtk/web_window.hpp"

namespace corvane::shell::gtk {
namespace {

Json size_json(int w, int h) { return Json{{"width", w}, {"height", h}}; }
Json position_json(int x, int y) { return Json{{"x", x}, {"y", y}}; }

// GTK works in logical pixels; the page is told positions and sizes in physical pixels together
// with the scale factor, and moves and sizes windows in logical ones. A page dividing what it
// reads by the scale then gets the logical value back on every monitor.
int scale_of(WebWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window())); }
Json physical_size(int w, int h, int scale) { return size_json(w * scale, h * scale); }
Json physical_position(int x, int y, int scale) { return position_json(x * scale, y * scale); }

Json monitor_json(GdkMonitor* monitor) {
    if (monitor == nullptr) return Json(nullptr);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    const char* model = gdk_monitor_get_model(monitor);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    return Json{{"name", model ? Json(model) : Json(nullptr)},
                {"position", physical_position(geometry.x, geometry.y, scale)},
                {"size", physical_size(geometry.width, geometry.height, scale)},
                {"workArea", Json{{"position", physical_position(work.x, work.y, scale)},
                                  {"size", physical_size(work.width, work.height, scale)}}},
                {"scaleFactor", scale}};
}

GdkWindowState state_of(GtkWindow* w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

using Op = std::function<bool(WebWindow&, Invocation&)>;

bool done(Invocation& inv, Json value = Json(nullptr)) {
    inv.resolve(std::move(value));
    return true;
}

const std::unordered_map<std::string_view, Op>& operations() {
    static const std::unordered_map<std::string_view, Op> ops = {
        {"show", [](WebWindow& w, Invocation& inv) { w.show(); return done(inv); }},
        {"hide", [](WebWindow& w, Invocation& inv) { w.hide(); return done(inv); }},
        {"set_focus", [](WebWindow& w, Invocation& inv) { w.focus(); return done(inv); }},
        {"minimize", [](WebWindow& w, Invocation& inv) { gtk_window_iconify(w.window()); return done(inv); }},
        {"unminimize", [](WebWindow& w, Invocation& inv) { gtk_window_deiconify(w.window()); return done(inv); }},
        {"toggle_maximize",
         [](WebWindow& w, Invocation& inv) {
             if (gtk_window_is_maximized(w.window())) {
                 gtk_window_unmaximize(w.window());
             } else {
                 gtk_window_maximize(w.window());
             }
             return done(inv);
         }},
        {"take_close_requests",
         [](WebWindow& w, Invocation& inv) {
             CORVANE_FACILITY_ARG(take, bool, inv, "take");
             w.take_close_requests(take);
             return done(inv);
         }},
        // Answered first: the page may go with its window.
        {"destroy", [](WebWindow& w, Invocation& inv) { done(inv); w.close(); return true; }},
        {"set_title",
         [](WebWindow& w, Invocation& inv) {
             CORVANE_FACILITY_ARG(title, std::string, inv, "title");
             gtk_window_set_title(w.window(), title.c_str());
             return done(inv);
         }},
        {"set_size",
         [](WebWindow& w, Invocation& inv) {
             CORVANE_FACILITY_ARG(width, std::int32_t, inv, "width");
             CORVANE_FACILITY_ARG(height, std::int32_t, inv, "height");
             if (width <= 0 || height <= 0) {
                 inv.reject(Json("window size must be positive"));
                 return true;
             }
             w.resize(width, height);
             return done(inv);
         }},
        {"set_position",
         [](WebWindow& w, Invocation& inv) {
             CORVANE_FACILITY_ARG(x, std::int32_t, inv, "x");
             CORVANE_FACILITY_ARG(y, std::int32_t, inv, "y");
             gtk_window_move(w.window(), x, y);
             return done(inv);
         }},
        {"start_dragging",
         [](WebWindow& w, Invocation& inv) {
             GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w.window())));
             GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
             if (pointer == nullptr) {
                 inv.reject(Json("no pointer to drag with"));
                 return true;
             }
             int x = 0, y = 0;
             gdk_device_get_position(pointer, nullptr, &x, &y);
             gtk_window_begin_move_drag(w.window(), 1, x, y, GDK_CURRENT_TIME);
             return done(inv);
         }},
        {"title",
         [](WebWindow& w, Invocation& inv) {
             const char* t = gtk_window_get_title(w.window());
             return done(inv, Json(t ? t : ""));
         }},
        {"is_visible", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_widget_get_visible(GTK_WIDGET(w.window())) != FALSE)); }},
        {"is_focused", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_window_has_toplevel_focus(w.window()) != FALSE)); }},
        {"is_minimized", [](WebWindow& w, Invocation& inv) { return done(inv, Json((state_of(w.window()) & GDK_WINDOW_STATE_ICONIFIED) != 0)); }},
        {"is_maximized", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_window_is_maximized(w.window()) != FALSE)); }},
        {"is_fullscreen", [](WebWindow& w, Invocation& inv) { return done(inv, Json((state_of(w.window()) & GDK_WINDOW_STATE_FULLSCREEN) != 0)); }},
        {"is_resizable", [](WebWindow& w, Invocation& inv) { return done(inv, Json(w.definition().resizable)); }},
        {"is_decorated", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_window_get_decorated(w.window()) != FALSE)); }},
        {"is_closable", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_window_get_deletable(w.window()) != FALSE)); }},
        {"is_always_on_top", [](WebWindow& w, Invocation& inv) { return done(inv, Json(w.always_on_top())); }},
        {"is_enabled", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_widget_get_sensitive(GTK_WIDGET(w.window())) != FALSE)); }},
        {"is_maximizable", [](WebWindow& w, Invocation& inv) { return done(inv, Json(w.definition().maximizable)); }},
        {"is_minimizable", [](WebWindow& w, Invocation& inv) { return done(inv, Json(w.definition().minimizable)); }},
        {"inner_size",
         [](WebWindow& w, Invocation& inv) {
             int width = 0, height = 0;
             gtk_window_get_size(w.window(), &width, &height);
             return done(inv, physical_size(width, height, scale_of(w)));
         }},
        {"outer_size",
         [](WebWindow& w, Invocation& inv) {
             GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window()));
             GdkRectangle frame{0, 0, 0, 0};
             if (gdk) {
                 gdk_window_get_frame_extents(gdk, &frame);
             } else {
                 gtk_window_get_size(w.window(), &frame.width, &frame.height);
             }
             return done(inv, physical_size(frame.width, frame.height, scale_of(w)));
         }},
        {"inner_position",
         [](WebWindow& w, Invocation& inv) {
             GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window()));
             int x = 0, y = 0;
             if (gdk) gdk_window_get_origin(gdk, &x, &y);
             return done(inv, physical_position(x, y, scale_of(w)));
         }},
        {"outer_position",
         [](WebWindow& w, Invocation& inv) {
             int x = 0, y = 0;
             gtk_window_get_position(w.window(), &x, &y);
             return done(inv, physical_position(x, y, scale_of(w)));
         }},
        {"scale_factor", [](WebWindow& w, Invocation& inv) { return done(inv, Json(gtk_widget_get_scale_factor(GTK_WIDGET(w.window())))); }},
        {"theme",
         [](WebWindow&, Invocation& inv) {
             gboolean dark = FALSE;
             g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
             return done(inv, Json(dark ? "dark" : "light"));
         }},
        {"current_monitor",
         [](WebWindow& w, Invocation& inv) {
             GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window()));
             GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
             return done(inv, monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr));
         }},
        {"primary_monitor",
         [](WebWindow& w, Invocation& inv) {
             GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
             GdkMonitor* m = gdk_display_get_primary_monitor(display);
             if (m == nullptr && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
             return done(inv, monitor_json(m));
         }},
        {"available_monitors",
         [](WebWindow& w, Invocation& inv) {
             GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
             Json list = Json::array();
             for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
                 list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
             }
             return done(inv, std::move(list));
         }},
        {"monitor_from_point",
         [](WebWindow& w, Invocation& inv) {
             CORVANE_FACILITY_ARG(x, std::int32_t, inv, "x");
             CORVANE_FACILITY_ARG(y, std::int32_t, inv, "y");
             GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window()));
             // The point comes in the physical pixels the page was told.
             const int scale = scale_of(w);
             return done(inv, monitor_json(gdk_display_get_monitor_at_point(display, x / scale, y / scale)));
         }},
        {"cursor_position",
         [](WebWindow& w, Invocation& inv) {
             GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w.window())));
             GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
             int x = 0, y = 0;
             if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
             return done(inv, physical_position(x, y, scale_of(w)));
         }},
    };
    return ops;
}

}  // namespace

bool WindowFacility::handle(std::string_view operation, Invocation& inv, App&) {
    if (operation == "get_all_windows") {
        Json list = Json::array();
        for (const auto& l : host_.labels()) list.push_back(l);
        inv.resolve(std::move(list));
        return true;
    }
    const auto& ops = operations();
    auto it = ops.find(operation);
    if (it == ops.end()) return false;
    CORVANE_FACILITY_ARG(label, std::optional<std::string>, inv, "label");
    const std::string target = label.value_or(inv.window);
    // A page decides the closing of its own window only.
    if ((operation == "take_close_requests" || operation == "destroy") && target != inv.window) {
        inv.reject(Json("a page may decide the closing of its own window only"));
        return true;
    }
    WebWindow* w = host_.window(target);
    if (w == nullptr) {
        inv.reject(Json("window not found"));
        return true;
    }
    return it->second(*w, inv);
}

}  // namespace corvane::shell::gtk

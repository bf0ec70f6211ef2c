#include "platform/linux/gtk_menu.hpp"

namespace corvane::platform {
namespace {

class GtkMenuPopups final : public MenuPopups {
public:
    Result<void> popup(const std::vector<MenuEntry>& entries, MenuChosen chosen,
                       std::optional<std::pair<int, int>> at) override {
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return fail("a context menu needs a display");
        if (entries.empty()) return fail("an empty menu cannot be shown");
        GdkRectangle rect{0, 0, 1, 1};
        if (at) {
            rect.x = at->first;
            rect.y = at->second;
        } else if (GdkSeat* seat = gdk_display_get_default_seat(display); seat != nullptr) {
            gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &rect.x, &rect.y);
        }
        GtkWidget* menu = gtk::build_menu(entries, std::move(chosen));
        g_object_ref_sink(menu);
        // The choice is delivered before the menu goes; it is destroyed once the loop is idle.
        g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                             gtk::destroy_when_idle(GTK_WIDGET(shell));
                         }),
                         nullptr);
        GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
        gtk_menu_popup_at_rect(GTK_MENU(menu), root, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
        g_object_unref(menu);
        return {};
    }
};

}  // namespace

std::shared_ptr<MenuPopups> gtk_menu_popups() { return std::make_shared<GtkMenuPopups>(); }

}  // namespace corvane::platform

#pragma once
// GTK menus drawn from a menu snapshot; shared by the tray and the context-menu popups.

#include <gtk/gtk.h>

#include <vector>

#include "platform/image.hpp"
#include "platform/menu.hpp"

namespace corvane::platform::gtk {

// A new pixbuf over a copy of `image`'s pixels, or null when the sizes do not add up.
[[nodiscard]] GdkPixbuf* pixbuf_from(const Image& image);

// A new, shown GtkMenu (floating reference) for `entries`. The menu keeps `chosen` alive and
// calls it with the entry's id when one is activated (the owner of the menu keeps check marks
// and redraws).
[[nodiscard]] GtkWidget* build_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen);

// Destroys `menu` once the main loop is idle: a menu may be replaced from inside the handler of
// one of its own items.
void destroy_when_idle(GtkWidget* menu);

}  // namespace corvane::platform::gtk

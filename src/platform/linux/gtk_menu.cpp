#include "platform/linux/gtk_menu.hpp"

#include <memory>

namespace corvane::platform::gtk {
namespace {

constexpr const char* kIdKey = "corvane-menu-id";
constexpr const char* kChosenKey = "corvane-menu-chosen";

void on_activate(GtkMenuItem* item, gpointer chosen_ptr) {
    const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kIdKey));
    auto* chosen = static_cast<MenuChosen*>(chosen_ptr);
    if (id != nullptr && chosen != nullptr && *chosen) (*chosen)(id);
}

GtkWidget* item_widget(const MenuEntry& e) {
    if (e.kind == MenuEntry::Kind::Check) return gtk_check_menu_item_new_with_mnemonic(e.text.c_str());
    if (e.icon) {
        if (GdkPixbuf* pixbuf = pixbuf_from(*e.icon); pixbuf != nullptr) {
            // The image menu item is what the tray's menu exporter reads icons from.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GtkWidget* w = gtk_image_menu_item_new_with_mnemonic(e.text.c_str());
            gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(w), gtk_image_new_from_pixbuf(pixbuf));
            gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(w), TRUE);
            G_GNUC_END_IGNORE_DEPRECATIONS
            g_object_unref(pixbuf);
            return w;
        }
    }
    return gtk_menu_item_new_with_mnemonic(e.text.c_str());
}

void fill(GtkMenuShell* shell, const std::vector<MenuEntry>& entries, MenuChosen* chosen) {
    for (const auto& e : entries) {
        if (e.kind == MenuEntry::Kind::Separator) {
            gtk_menu_shell_append(shell, gtk_separator_menu_item_new());
            continue;
        }
        GtkWidget* w = item_widget(e);
        gtk_widget_set_sensitive(w, e.enabled ? TRUE : FALSE);
        if (!e.accelerator.empty()) {
            guint key = 0;
            GdkModifierType mods{};
            gtk_accelerator_parse(e.accelerator.c_str(), &key, &mods);
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
            if (key != 0 && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
        }
        if (e.kind == MenuEntry::Kind::Submenu) {
            GtkWidget* sub = gtk_menu_new();
            fill(GTK_MENU_SHELL(sub), e.children, chosen);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sub);
        } else {
            g_object_set_data_full(G_OBJECT(w), kIdKey, g_strdup(e.id.c_str()), g_free);
            // Before the handler is connected: setting the mark activates the item.
            if (e.kind == MenuEntry::Kind::Check) {
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), e.checked ? TRUE : FALSE);
            }
            g_signal_connect(w, "activate", G_CALLBACK(on_activate), chosen);
        }
        gtk_menu_shell_append(shell, w);
    }
}

}  // namespace

GdkPixbuf* pixbuf_from(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        return nullptr;
    }
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                                  image.width * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

GtkWidget* build_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen) {
    GtkWidget* menu = gtk_menu_new();
    auto* kept = new MenuChosen(std::move(chosen));
    g_object_set_data_full(G_OBJECT(menu), kChosenKey, kept, [](gpointer p) { delete static_cast<MenuChosen*>(p); });
    fill(GTK_MENU_SHELL(menu), entries, kept);
    gtk_widget_show_all(menu);
    return menu;
}

void destroy_when_idle(GtkWidget* menu) {
    if (menu == nullptr) return;
    g_object_ref_sink(menu);
    g_idle_add(
        [](gpointer w) -> gboolean {
            gtk_widget_destroy(GTK_WIDGET(w));
            g_object_unref(w);
            return G_SOURCE_REMOVE;
        },
        menu);
}

}  // namespace corvane::platform::gtk

#include "platform/linux/tray_host.hpp"

#include <gio/gio.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/text.hpp"

namespace corvane::platform::linux_desktop {

bool status_notifier_host_registered() {
    // Without an address GIO would try to launch a bus of its own on the X display.
    std::string address;
    if (!text::env_utf8("DBUS_SESSION_BUS_ADDRESS", address) || address.empty()) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        return false;
    }
    // Nobody owning the watcher's name is answered at once by the bus itself.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
    g_object_unref(bus);
    if (reply == nullptr) {
        g_clear_error(&error);
        return false;
    }
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    const bool registered = value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) &&
                            g_variant_get_boolean(value) != FALSE;
    if (value != nullptr) g_variant_unref(value);
    g_variant_unref(reply);
    return registered;
}

bool x11_tray_owned() {
    int screen = 0;
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(xcb_connect(nullptr, &screen), xcb_disconnect);
    if (!conn || xcb_connection_has_error(conn.get()) != 0) return false;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        conn.get(), xcb_intern_atom(conn.get(), 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom == nullptr) return false;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    // An atom nobody made yet (only_if_exists) has no owner either.
    if (selection == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(conn.get(), xcb_get_selection_owner(conn.get(), selection), nullptr);
    if (owner == nullptr) return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

}  // namespace corvane::platform::linux_desktop

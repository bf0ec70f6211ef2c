#include "shell/gio_open.hpp"

#include <gio/gio.h>

#include <string>

namespace corvane::shell {
namespace {

Result<void> launch(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        return fail(std::move(why));
    }
    return {};
}

}  // namespace

Result<void> open_uri_with_default_app(std::string_view uri) { return launch(std::string(uri).c_str()); }

Result<void> open_path_with_default_app(const std::filesystem::path& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    auto r = launch(uri);
    g_free(uri);
    g_object_unref(file);
    return r;
}

Result<void> reveal_in_file_manager(const std::filesystem::path& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    GError* error = nullptr;
    // The file managers' common D-Bus interface selects the item; without it, open the folder.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        const char* uris[] = {uri, nullptr};
        GVariant* result = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
        g_object_unref(bus);
        if (result != nullptr) {
            g_variant_unref(result);
            g_free(uri);
            g_object_unref(file);
            return {};
        }
        g_clear_error(&error);
    }
    g_free(uri);
    GFile* parent = g_file_get_parent(file);
    g_object_unref(file);
    if (parent == nullptr) return fail("{} has no parent folder", path.string());
    char* parent_path = g_file_get_path(parent);
    g_object_unref(parent);
    auto r = open_path_with_default_app(parent_path);
    g_free(parent_path);
    return r;
}

}  // namespace corvane::shell

#include "session_bus.hpp"

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

namespace corvane::e2e {

SessionBus::SessionBus() {
    const auto socket = dir_.path() / "bus";
    address_ = "unix:path=" + socket.string();
    daemon_ = Child({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_},
                    environment_with({}), (dir_.path() / "dbus.log").string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(socket)) {
        if (std::chrono::steady_clock::now() > deadline || !daemon_.running()) {
            throw std::runtime_error("the private session bus did not come up");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

namespace {

const GDBusInterfaceVTable kVTable = {
    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
       GDBusMethodInvocation* invocation, gpointer self) {
        static_cast<BusPeer*>(self)->handle_call(method, args, invocation);
    },
    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError** error,
       gpointer self) -> GVariant* {
        GVariant* value = static_cast<BusPeer*>(self)->handle_get(property);
        if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
        return value;
    },
    nullptr,
    {}};

}  // namespace

BusPeer::BusPeer(const std::string& address, const std::string& name, const std::string& path,
                 const std::string& interface_xml, MethodHandler on_call, PropertyGetter on_get)
    : on_call_(std::move(on_call)), on_get_(std::move(on_get)) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<std::string> ready;
    auto started = ready.get_future();
    thread_ = std::thread([&, this] {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = connection_ ? g_dbus_node_info_new_for_xml(interface_xml.c_str(), &error) : nullptr;
        if (node != nullptr) {
            g_dbus_connection_register_object(connection_, path.c_str(), node->interfaces[0], &kVTable, this,
                                              nullptr, &error);
            g_dbus_node_info_unref(node);
        }
        GVariant* owned = error == nullptr
                              ? g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                            "org.freedesktop.DBus", "RequestName",
                                                            g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
                                                            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                            &error)
                              : nullptr;
        if (owned != nullptr) g_variant_unref(owned);
        ready.set_value(error != nullptr ? error->message : "");
        g_clear_error(&error);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    if (auto why = started.get(); !why.empty()) {
        g_main_loop_quit(loop_);
        thread_.join();
        throw std::runtime_error("bus peer " + name + ": " + why);
    }
}

BusPeer::~BusPeer() {
    g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
    }, loop_);
    thread_.join();
    if (connection_ != nullptr) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

GVariant* capabilities_reply(const std::vector<std::string>& capabilities) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& c : capabilities) g_variant_builder_add(&list, "s", c.c_str());
    return g_variant_new("(as)", &list);
}

}  // namespace corvane::e2e

#include <gio/gio.h>

#include <mutex>

#include "common/text.hpp"
#include "platform/notifier.hpp"

namespace corvane::platform {
namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 5000;

std::string take_message(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

class DbusNotifier final : public Notifier {
public:
    explicit DbusNotifier(std::string app_name) : app_name_(std::move(app_name)) {}
    ~DbusNotifier() override {
        if (bus_ != nullptr) g_object_unref(bus_);
    }

    Result<std::uint32_t> send(const Notification& n) override {
        auto bus = connection();
        if (!bus) return std::unexpected(bus.error());
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // The sound theme's name for an alert that asks for attention, as desktops play it.
        if (n.sound) g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            *bus, kBusName, kPath, kBusName, "Notify",
            g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, n.icon.c_str(), n.title.c_str(), n.body.c_str(),
                          &actions, &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
        if (reply == nullptr) return fail("no notification server answered: {}", take_message(error));
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        return id;
    }

    Result<void> close(std::uint32_t id) override {
        auto bus = connection();
        if (!bus) return std::unexpected(bus.error());
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(*bus, kBusName, kPath, kBusName, "CloseNotification",
                                                      g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                      kCallTimeoutMs, nullptr, &error);
        if (reply == nullptr) return fail("the notification server did not close {}: {}", id, take_message(error));
        g_variant_unref(reply);
        return {};
    }

private:
    Result<GDBusConnection*> connection() {
        std::lock_guard lock(mu_);
        if (bus_ != nullptr) return bus_;
        // Without an address GIO would try to launch a bus of its own on the X display; a
        // program without a session has no one to show notifications to anyway.
        std::string address;
        if (!text::env_utf8("DBUS_SESSION_BUS_ADDRESS", address) || address.empty()) {
            return fail("no session bus (DBUS_SESSION_BUS_ADDRESS is not set)");
        }
        GError* error = nullptr;
        bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus_ == nullptr) return fail("cannot reach the session bus: {}", take_message(error));
        return bus_;
    }

    std::string app_name_;
    std::mutex mu_;
    GDBusConnection* bus_ = nullptr;
};

}  // namespace

std::shared_ptr<Notifier> dbus_notifier(std::string app_name) { return std::make_shared<DbusNotifier>(std::move(app_name)); }

}  // namespace corvane::platform

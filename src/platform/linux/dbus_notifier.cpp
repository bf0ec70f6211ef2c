#include <gio/gio.h>

#include <mutex>
#include <string>
#include <string_view>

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

// The three characters that make text markup for a notification server that reads it as such.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

// Errors that mean nobody will answer: a Notify after them would only wait or fail the same way.
bool unanswered(const GError* error) {
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMED_OUT) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_DISCONNECTED) ||
           g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
}

// Whether the server reads a notification's text as markup: it says so with "body-markup" among
// its capabilities. A server that answers without a list is taken to read markup, so that text
// the page meant as text is never read as links or pictures.
Result<bool> reads_markup(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kBusName, kPath, kBusName, "GetCapabilities", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
        if (unanswered(error)) return fail("no notification server answered: {}", take_message(error));
        g_clear_error(&error);
        return true;
    }
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    bool markup = false;
    const gchar* capability = nullptr;
    while (g_variant_iter_loop(capabilities, "&s", &capability)) {
        if (std::string_view(capability) == "body-markup") markup = true;
    }
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    return markup;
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
        // Asked each time: another server may have taken the name since the last notification.
        auto markup = reads_markup(*bus);
        if (!markup) return std::unexpected(markup.error());
        const std::string title = *markup ? escape_markup(n.title) : n.title;
        const std::string body = *markup ? escape_markup(n.body) : n.body;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // The sound theme's name for an alert that asks for attention, as desktops play it.
        if (n.sound) g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            *bus, kBusName, kPath, kBusName, "Notify",
            g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, n.icon.c_str(), title.c_str(), body.c_str(),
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

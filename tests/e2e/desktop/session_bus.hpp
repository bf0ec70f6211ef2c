#pragma once
// A session bus of the test's own (dbus-daemon in a private folder), and a peer on it that
// serves D-Bus objects from a thread of its own, standing in for the desktop's services.

#include <gio/gio.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "process.hpp"
#include "temp_dir.hpp"

namespace corvane::e2e {

using testing::Child;
using testing::environment_with;

// The freedesktop notification server's methods, for a stand-in to serve.
inline constexpr const char* kNotificationsXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
</interface></node>)";

// The answer to GetCapabilities, for a stand-in to give.
GVariant* capabilities_reply(const std::vector<std::string>& capabilities);

class SessionBus {
public:
    // Starts the bus and points DBUS_SESSION_BUS_ADDRESS at it; throws when it does not come up.
    SessionBus();
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    corvane::testing::TempDir dir_;
    Child daemon_;
    std::string address_;
};

// Answers a method call; runs on the peer's thread. Must return or keep `invocation`.
using MethodHandler = std::function<void(const std::string& method, GVariant* args, GDBusMethodInvocation* invocation)>;
using PropertyGetter = std::function<GVariant*(const std::string& property)>;

class BusPeer {
public:
    // Connects to `address`, serves `interface_xml`'s first interface at `path` and owns `name`.
    BusPeer(const std::string& address, const std::string& name, const std::string& path,
            const std::string& interface_xml, MethodHandler on_call, PropertyGetter on_get = nullptr);
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    // The peer's own connection, for calls the test makes (sync calls are safe from any thread).
    [[nodiscard]] GDBusConnection* connection() const { return connection_; }

    void handle_call(const std::string& method, GVariant* args, GDBusMethodInvocation* invocation) {
        on_call_(method, args, invocation);
    }
    [[nodiscard]] GVariant* handle_get(const std::string& property) { return on_get_ ? on_get_(property) : nullptr; }

private:
    MethodHandler on_call_;
    PropertyGetter on_get_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::thread thread_;
};

}  // namespace corvane::e2e

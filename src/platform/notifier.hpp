#pragma once
// Desktop notifications.

#include <cstdint>
#include <memory>
#include <string>

#include "common/error.hpp"

namespace corvane::platform {

struct Notification {
    std::string title;
    std::string body;
    std::string icon;  // a themed icon name or a file path; empty for the application's
    bool sound{};      // the desktop's usual alert sound with it
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Shows `n` and returns the server's id for it. May wait for the notification server (at most
    // a few seconds), so callers keep it off the main thread. Thread-safe.
    [[nodiscard]] virtual Result<std::uint32_t> send(const Notification& n) = 0;
    // Takes a shown notification away.
    [[nodiscard]] virtual Result<void> close(std::uint32_t id) = 0;
};

// The freedesktop notification server on the session bus, through GIO's D-Bus client. Without a
// session bus, or with no server on it, each send fails with the reason.
[[nodiscard]] std::shared_ptr<Notifier> dbus_notifier(std::string app_name);

}  // namespace corvane::platform

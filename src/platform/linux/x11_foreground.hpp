#pragma once
// The foreground window on X11: the window manager's _NET_ACTIVE_WINDOW and its _NET_WM_PID.
// Through xcb, which reports a lost display as an error instead of ending the process.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foreground_window.hpp"

namespace corvane::platform::x11 {

class X11Foreground final : public ForegroundWindows {
public:
    // `display` none: the DISPLAY of the environment.
    explicit X11Foreground(std::optional<std::string> display = std::nullopt);
    ~X11Foreground() override;
    X11Foreground(const X11Foreground&) = delete;
    X11Foreground& operator=(const X11Foreground&) = delete;

    [[nodiscard]] ForegroundWindow foreground() override;

private:
    struct Connection;
    std::optional<std::string> display_;
    std::mutex mu_;
    std::unique_ptr<Connection> connection_;  // reopened after the display went away
};

}  // namespace corvane::platform::x11

#include "platform/linux/x11_foreground.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

namespace corvane::platform::x11 {

struct X11Foreground::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    bool ewmh_ready = false;

    ~Connection() {
        if (ewmh_ready) xcb_ewmh_connection_wipe(&ewmh);
        if (xcb != nullptr) xcb_disconnect(xcb);
    }

    static std::unique_ptr<Connection> open(const std::optional<std::string>& display) {
        const char* name = display ? display->c_str() : std::getenv("DISPLAY");
        if (name == nullptr || *name == '\0') return nullptr;
        auto c = std::make_unique<Connection>();
        c->xcb = xcb_connect(name, &c->screen);
        if (xcb_connection_has_error(c->xcb) != 0) return nullptr;
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(c->xcb, &c->ewmh);
        if (cookies == nullptr || xcb_ewmh_init_atoms_replies(&c->ewmh, cookies, nullptr) == 0) return nullptr;
        c->ewmh_ready = true;
        return c;
    }
};

X11Foreground::X11Foreground(std::optional<std::string> display) : display_(std::move(display)) {}

X11Foreground::~X11Foreground() = default;

ForegroundWindow X11Foreground::foreground() {
    std::lock_guard lock(mu_);
    if (connection_ && xcb_connection_has_error(connection_->xcb) != 0) connection_.reset();
    if (!connection_) connection_ = Connection::open(display_);
    if (!connection_) return {};
    auto& c = *connection_;

    xcb_window_t active = XCB_NONE;
    if (xcb_ewmh_get_active_window_reply(&c.ewmh, xcb_ewmh_get_active_window(&c.ewmh, c.screen), &active, nullptr) ==
            0 ||
        active == XCB_NONE) {
        return {};
    }
    std::uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&c.ewmh, xcb_ewmh_get_wm_pid(&c.ewmh, active), &pid, nullptr) == 0) pid = 0;
    return ForegroundWindow{active, pid};
}

}  // namespace corvane::platform::x11

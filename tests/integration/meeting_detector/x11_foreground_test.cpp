#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include "platform/linux/x11_foreground.hpp"
#include "xvfb.hpp"

namespace corvane::platform::x11 {
namespace {

// Plays the window manager's part on a bare Xvfb: a client window with its owner's pid, and
// the root window's record of which window is active.
class FakeWindowManager {
public:
    explicit FakeWindowManager(const std::string& display) {
        xcb_ = xcb_connect(display.c_str(), &screen_);
        if (xcb_connection_has_error(xcb_) != 0) throw std::runtime_error("cannot open " + display);
        if (xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(xcb_, &ewmh_), nullptr) == 0) {
            throw std::runtime_error("no EWMH atoms");
        }
    }
    ~FakeWindowManager() {
        xcb_ewmh_connection_wipe(&ewmh_);
        xcb_disconnect(xcb_);
    }
    FakeWindowManager(const FakeWindowManager&) = delete;
    FakeWindowManager& operator=(const FakeWindowManager&) = delete;

    xcb_window_t window(std::optional<std::uint32_t> pid) {
        const xcb_window_t w = xcb_generate_id(xcb_);
        xcb_screen_t* screen = ewmh_.screens[screen_];
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (pid) xcb_ewmh_set_wm_pid(&ewmh_, w, *pid);
        xcb_map_window(xcb_, w);
        sync();
        return w;
    }
    void activate(xcb_window_t w) {
        xcb_ewmh_set_active_window(&ewmh_, screen_, w);
        sync();
    }

private:
    void sync() { free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr)); }

    xcb_connection_t* xcb_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    int screen_ = 0;
};

TEST(X11Foreground, TheActiveWindowAndTheProcessThatOwnsIt) {
    e2e::Xvfb xvfb;
    FakeWindowManager wm(xvfb.display());
    X11Foreground foreground(xvfb.display());
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{0, 0})) << "nothing active yet";

    const auto browser = wm.window(4242);
    const auto anonymous = wm.window(std::nullopt);
    wm.activate(browser);
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{browser, 4242}));
    wm.activate(anonymous);
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{anonymous, 0}));
    wm.activate(XCB_NONE);
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{0, 0}));
}

TEST(X11Foreground, ALostOrMissingDisplayIsNoWindow) {
    std::optional<e2e::Xvfb> xvfb(std::in_place);
    const std::string first = xvfb->display();
    std::optional<FakeWindowManager> wm(std::in_place, first);
    X11Foreground foreground(first);
    wm->activate(wm->window(77));
    ASSERT_EQ(foreground.foreground().pid, 77U);

    wm.reset();
    xvfb.reset();  // the display goes away under the open connection: xcb reports it, nothing ends
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{0, 0}));
    EXPECT_EQ(foreground.foreground(), (ForegroundWindow{0, 0}));

    X11Foreground nowhere(std::string(":" + std::to_string(9999)));
    EXPECT_EQ(nowhere.foreground(), (ForegroundWindow{0, 0}));
    X11Foreground unset(std::string{});
    EXPECT_EQ(unset.foreground(), (ForegroundWindow{0, 0}));
}

}  // namespace
}  // namespace corvane::platform::x11

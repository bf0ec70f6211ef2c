#pragma once
// An X11 client of the test's own on a test's display: finds the program's windows, asks one to
// close as a window manager does, can stand in for a system tray by owning its selection, and
// reads the clipboard as a program pasting from it does.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::e2e {

class X11Client {
public:
    // Throws when the display cannot be opened.
    explicit X11Client(const std::string& display);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    // A mapped top-level window whose title is `title`; none when there is none now.
    [[nodiscard]] std::optional<std::uint32_t> window_titled(const std::string& title);
    // Its _NET_WM_PID; none when it has none.
    [[nodiscard]] std::optional<pid_t> pid_of(std::uint32_t window);
    // WM_DELETE_WINDOW, as the user's close button makes a window manager send it.
    void request_close(std::uint32_t window);
    // Takes "_NET_SYSTEM_TRAY_S<screen>" with a window of its own, as a tray does; false when
    // another client keeps it.
    bool own_tray_selection();
    // Gives it up again.
    void release_tray_selection();
    // The CLIPBOARD selection's text (UTF8_STRING) as its owner hands it over; none when nothing
    // owns it or the owner does not answer within `seconds`.
    [[nodiscard]] std::optional<std::string> clipboard_text(int seconds = 10);

private:
    void* display_ = nullptr;  // Display*; Xlib's macros stay out of the tests' headers
    unsigned long tray_window_ = 0;
};

// Waits (bounded, generously) for `pid` to end; true once it has (a zombie counts as ended).
bool wait_process_gone(pid_t pid, int seconds = 60);

}  // namespace corvane::e2e

#include "x11_client.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

// Last: Xlib's macros (None, Bool, Status, ...) clash with much that comes before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace corvane::e2e {
namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// The program under test makes and destroys its windows while the tests look at them: a window
// listed by the query can be gone by the next request. Xlib's own handler ends the whole test
// process on that error; with this one the request just fails, which every caller checks.
int ignore_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11Client::X11Client(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_ == nullptr) throw std::runtime_error("cannot open display " + display);
    XSetErrorHandler(ignore_error);
}

X11Client::~X11Client() {
    release_tray_selection();
    XCloseDisplay(dpy(display_));
}

std::optional<std::uint32_t> X11Client::window_titled(const std::string& title) {
    Display* d = dpy(display_);
    Window root = DefaultRootWindow(d);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    std::optional<std::uint32_t> found;
    if (XQueryTree(d, root, &root, &parent, &children, &n) == 0) return found;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(d, children[i], &attrs) == 0 || attrs.map_state != IsViewable) continue;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
            if (title == name) found = static_cast<std::uint32_t>(children[i]);
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

std::optional<pid_t> X11Client::pid_of(std::uint32_t window) {
    Display* d = dpy(display_);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    std::optional<pid_t> out;
    if (XGetWindowProperty(d, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && count == 1 && format == 32) {
        out = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return out;
}

void X11Client::request_close(std::uint32_t window) {
    Display* d = dpy(display_);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

bool X11Client::own_tray_selection() {
    Display* d = dpy(display_);
    if (tray_window_ == 0) tray_window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    XSetSelectionOwner(d, selection, tray_window_, CurrentTime);
    XSync(d, False);
    return XGetSelectionOwner(d, selection) == tray_window_;
}

void X11Client::release_tray_selection() {
    if (tray_window_ == 0) return;
    Display* d = dpy(display_);
    XDestroyWindow(d, tray_window_);  // the selection goes with its owner's window
    XSync(d, False);
    tray_window_ = 0;
}

std::optional<std::string> X11Client::clipboard_text(int seconds) {
    Display* d = dpy(display_);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom into = XInternAtom(d, "CORVANE_E2E_PASTE", False);
    if (XGetSelectionOwner(d, clipboard) == 0) return std::nullopt;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, clipboard, utf8, into, w, CurrentTime);
    XFlush(d);
    std::optional<std::string> out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        XEvent e;
        if (XCheckTypedWindowEvent(d, w, SelectionNotify, &e) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        answered = true;
        if (e.xselection.property == 0) break;  // the owner refused the conversion
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 8) {
            out = std::string(reinterpret_cast<char*>(data), count);
        }
        if (data != nullptr) XFree(data);
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    return out;
}

bool wait_process_gone(pid_t pid, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::kill(pid, 0) != 0) return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pid_text, comm, state;
        if (stat >> pid_text >> comm >> state && state == "Z") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace corvane::e2e

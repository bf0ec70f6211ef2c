#pragma once
// A window's place on the screen, as the window-state file keeps it.

#include <optional>
#include <string>

namespace corvane::shell {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WindowGeometry {
    Rect frame;  // outer position, inner size
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace corvane::shell

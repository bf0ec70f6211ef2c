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
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct WindowGeometry {
    Rect frame;  // outer position, inner size
    bool maximized = false;
    bool fullscreen = false;
    bool visible = true;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

}  // namespace corvane::shell

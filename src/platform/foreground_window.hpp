#pragma once
// The window the user is working in, and the process that owns it.

#include <cstdint>

namespace corvane::platform {

struct ForegroundWindow {
    std::uint32_t window = 0;  // 0: no foreground window
    std::uint32_t pid = 0;     // 0: none, or the owner is unknown
    friend bool operator==(const ForegroundWindow&, const ForegroundWindow&) = default;
};

class ForegroundWindows {
public:
    virtual ~ForegroundWindows() = default;
    // Never fails: anything unreadable is reported as no window.
    [[nodiscard]] virtual ForegroundWindow foreground() = 0;
};

}  // namespace corvane::platform

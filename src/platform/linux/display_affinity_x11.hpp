#pragma once
// X11 has no way to keep a window out of another client's screen capture.

#include "platform/display_affinity.hpp"

namespace corvane::platform::x11 {

class X11DisplayAffinity final : public DisplayAffinity {
public:
    [[nodiscard]] Result<void> exclude_from_capture(std::string_view label) override;
};

}  // namespace corvane::platform::x11

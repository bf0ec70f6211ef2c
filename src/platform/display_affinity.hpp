#pragma once
// Keeping a window out of screenshots and screen recordings.

#include <string_view>

#include "common/error.hpp"

namespace corvane::platform {

class DisplayAffinity {
public:
    virtual ~DisplayAffinity() = default;
    // Excludes the window of `label` from capture; fails where the system cannot.
    [[nodiscard]] virtual Result<void> exclude_from_capture(std::string_view label) = 0;
};

}  // namespace corvane::platform

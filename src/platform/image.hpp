#pragma once
// Pixels handed to the desktop (tray icons, menu icons).

#include <cstdint>
#include <vector>

namespace corvane::platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace corvane::platform

#pragma once
// The text of a browser window's address bar, read through the accessibility layer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane::platform {

struct AddressBarQuery {
    std::uint32_t pid = 0;     // the browser process that owns the window
    std::uint32_t window = 0;  // the window itself
    bool is_firefox = false;   // Firefox's address entry is found by its id, others' as the first entry
};

class AddressBarReader {
public:
    virtual ~AddressBarReader() = default;
    // The address text, or none when it cannot be read within `wait`, or is empty. The caller
    // is never held up longer than `wait`, however slow the accessibility layer is.
    [[nodiscard]] virtual std::optional<std::string> read(const AddressBarQuery& query,
                                                          std::chrono::milliseconds wait) = 0;
};

}  // namespace corvane::platform

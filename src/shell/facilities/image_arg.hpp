#pragma once
// An image in a page call: {"width", "height", "rgba": [bytes]}, at most 1024 × 1024.

#include <expected>

#include "common/json.hpp"
#include "platform/image.hpp"

namespace corvane::shell {
class App;
}

namespace corvane::shell::facilities {

[[nodiscard]] std::expected<platform::Image, Json> read_image_arg(const Json& value);

// The same, or the application's own icon when `value` is null.
[[nodiscard]] std::expected<platform::Image, Json> read_image_or_app_icon(const Json& value, const App& app);

// The member `key` of the call's arguments; null when absent.
[[nodiscard]] Json arg_member(const Json& args, const char* key);

}  // namespace corvane::shell::facilities

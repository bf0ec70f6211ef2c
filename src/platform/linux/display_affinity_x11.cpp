#include "platform/linux/display_affinity_x11.hpp"

namespace corvane::platform::x11 {

Result<void> X11DisplayAffinity::exclude_from_capture(std::string_view) { return fail("unsupported"); }

}  // namespace corvane::platform::x11

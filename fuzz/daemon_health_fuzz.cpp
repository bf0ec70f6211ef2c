// The text of "daemon-health.json", which anything able to write to the data directory can
// change between two starts of the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/daemon_spawner/health_state.hpp"

namespace ds = corvane::plugins::daemon_spawner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto count = ds::parse_daemon_health(text);
    // The next write stores what was read, and the start after it must read the same count back.
    if (ds::parse_daemon_health(ds::format_daemon_health(count)) != count) std::abort();
    // Padding and other members must not change what is read, since only the count is ours.
    const auto padded = " {\"other\":[1,{}], \"consecutive_failed_starts\" : " + std::to_string(count) + " }\n";
    if (ds::parse_daemon_health(padded) != count) std::abort();
    return 0;
}

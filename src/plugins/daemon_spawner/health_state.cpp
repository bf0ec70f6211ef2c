#include "plugins/daemon_spawner/health_state.hpp"

#include <limits>

#include <fmt/format.h>

#include "common/files.hpp"
#include "common/json.hpp"
#include "plugins/daemon_spawner/data_dir.hpp"
#include "plugins/daemon_spawner/private_dir.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

// Anything bigger than this is not a file we wrote.
constexpr std::size_t kMaxHealthFileBytes = 64 * 1024;

}  // namespace

std::uint32_t parse_daemon_health(std::string_view text) {
    // The JSON reader would skip a byte-order mark; the file we write never has one.
    if (text.starts_with("\xEF\xBB\xBF")) return 0;
    // parse_json refuses trailing text and keeps repeated keys, so that a member given twice can
    // be refused here.
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_object()) return 0;
    const Json* found = nullptr;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        if (it.key() != "consecutive_failed_starts") continue;
        if (found != nullptr) return 0;
        found = &it.value();
    }
    if (found == nullptr || !found->is_number_integer()) return 0;
    if (found->is_number_unsigned()) {
        const auto v = found->get<std::uint64_t>();
        return v <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(v) : 0;
    }
    const auto v = found->get<std::int64_t>();
    return v >= 0 && v <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(v) : 0;
}

std::string format_daemon_health(std::uint32_t count) {
    return fmt::format(R"({{"consecutive_failed_starts":{}}})", count);
}

std::uint32_t read_daemon_health() {
    auto text = files::read_small_utf8(daemon_health_path(), kMaxHealthFileBytes);
    if (!text) return 0;
    return parse_daemon_health(*text);
}

void write_daemon_health(std::uint32_t count) {
    const auto path = daemon_health_path();
    if (path.has_parent_path()) create_private_dirs(path.parent_path());
    (void)files::write_atomically(path, format_daemon_health(count), 0644);
}

}  // namespace corvane::plugins::daemon_spawner

#include "common/env_flags.hpp"

#include <cstdlib>
#include <string>

#include "common/text.hpp"

namespace corvane {
namespace {

bool read_flag(const char* name) {
    std::string value;
    if (!text::env_utf8(name, value)) return env_flag_value_on(std::nullopt);
    return env_flag_value_on(value);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

bool env_flag_value_on(std::optional<std::string_view> value) {
    if (!value) return false;
    return *value == "1" || ascii_iequals(*value, "true");
}

bool log_verbose_enabled() {
    static const bool on = read_flag("CORVANE_LOG_VERBOSE");  // thread-safe one-time init
    return on;
}

bool log_transcripts_enabled() {
    static const bool on = read_flag("CORVANE_LOG_TRANSCRIPTS");
    return on;
}

}  // namespace corvane

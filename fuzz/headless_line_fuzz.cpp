// One input line of the headless host: never a crash, and every call it reads carries an id
// that is itself one JSON value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/headless_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto parsed = corvane::shell::parse_headless_line(line);
    if (!parsed) {
        (void)corvane::shell::invalid_line_reply(parsed.error());
        return 0;
    }
    if (const auto* call = std::get_if<corvane::shell::HeadlessCall>(&*parsed)) {
        if (!corvane::parse_json(call->id_text)) std::abort();  // the reply would not be JSON
        (void)corvane::to_compact(call->args);
    }
    return 0;
}

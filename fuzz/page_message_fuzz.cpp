// A message a page posts to the bridge, and the reply envelope built for it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/bridge_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto call = corvane::shell::parse_bridge_message(text);
    if (call) {
        (void)corvane::shell::reply_envelope(corvane::shell::Reply(call->args));
        (void)corvane::shell::is_valid_event_name(call->cmd);
    } else {
        (void)corvane::shell::reply_envelope(std::unexpected(corvane::Json(call.error())));
    }
    return 0;
}

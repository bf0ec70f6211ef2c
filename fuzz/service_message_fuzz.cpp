// A text frame from the speech-to-text service, read and turned into the event for the pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "audio/session/bridge_message.hpp"
#include "common/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = corvane::audio::parse_bridge_message(text);
    if (!message) return 0;
    const auto event = corvane::audio::to_audio_event(*message);
    const auto json = corvane::audio::audio_event_json(event);
    if (!corvane::parse_json(json)) std::abort();  // the pages could not read it
    (void)corvane::audio::audio_event_summary(event);
    return 0;
}

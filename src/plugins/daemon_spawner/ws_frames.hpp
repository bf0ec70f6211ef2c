#pragma once
// The few pieces of the WebSocket protocol the health probe speaks, as pure functions over
// bytes so they can be checked (and fed garbage) without a socket.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::plugins::daemon_spawner {

inline constexpr std::array<std::uint8_t, 4> kProbeMask = {0x11, 0x22, 0x33, 0x44};
inline constexpr std::string_view kAppStateMarker = R"("type":"app:state")";

// The opening handshake for 127.0.0.1:`port`, with the fixed sample key of RFC 6455.
[[nodiscard]] std::string handshake_request(std::uint16_t port);

// True once `buffer` holds the end of the response header, or more than the 4095 bytes a
// header may take.
[[nodiscard]] bool handshake_complete(std::string_view buffer);

// The status line says 101: "HTTP/1.1 101" or "HTTP/1.0 101" as its first 12 bytes.
[[nodiscard]] bool handshake_accepted(std::string_view response);

// {"token":T,"type":"auth"}, compact, keys sorted.
[[nodiscard]] std::string auth_message(std::string_view token);

// One final, masked text frame holding `payload`.
[[nodiscard]] std::string masked_text_frame(std::string_view payload, std::array<std::uint8_t, 4> mask = kProbeMask);

struct DecodedFrame {
    enum class Status { NeedMore, Complete, TooLarge };
    Status status = Status::NeedMore;
    std::uint8_t opcode = 0;
    std::string payload;       // unmasked; set when Complete
    std::size_t consumed = 0;  // bytes of the buffer the frame took; set when Complete
    std::uint64_t announced = 0;  // the payload length the header announced, once known
};

// Reads one frame from the front of `buffer`. A frame announcing more than `max_payload` bytes
// is TooLarge as soon as its header is in, before any of its payload is needed.
[[nodiscard]] DecodedFrame decode_frame(std::string_view buffer, std::uint64_t max_payload);

// A text frame, valid UTF-8, holding the app-state marker.
[[nodiscard]] bool announces_app_state(const DecodedFrame& frame);

}  // namespace corvane::plugins::daemon_spawner

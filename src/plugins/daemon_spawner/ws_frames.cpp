#include "plugins/daemon_spawner/ws_frames.hpp"

#include <fmt/format.h>

#include "common/json.hpp"
#include "common/text.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

constexpr std::size_t kMaxHandshakeBytes = 4095;

std::uint64_t big_endian(std::string_view bytes) {
    std::uint64_t v = 0;
    for (const char c : bytes) v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

}  // namespace

std::string handshake_request(std::uint16_t port) {
    return fmt::format(
        "GET / HTTP/1.1\r\n"
        "Host: 127.0.0.1:{}\r\n"
        "Upgrade: websocket\r\n"
        "Connection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\n"
        "\r\n",
        port);
}

bool handshake_complete(std::string_view buffer) {
    if (buffer.size() >= 4 && buffer.find("\r\n\r\n") != std::string_view::npos) return true;
    return buffer.size() > kMaxHandshakeBytes;
}

bool handshake_accepted(std::string_view response) {
    if (response.size() < 12) return false;
    const auto status = response.substr(0, 12);
    return status == "HTTP/1.1 101" || status == "HTTP/1.0 101";
}

std::string auth_message(std::string_view token) {
    Json message = Json::object();
    message["token"] = std::string(token);
    message["type"] = "auth";
    return to_compact(message);
}

std::string masked_text_frame(std::string_view payload, std::array<std::uint8_t, 4> mask) {
    std::string frame;
    frame.push_back(static_cast<char>(0x81));
    const auto n = payload.size();
    if (n <= 125) {
        frame.push_back(static_cast<char>(0x80 | n));
    } else if (n <= 0xFFFF) {
        frame.push_back(static_cast<char>(0xFE));
        frame.push_back(static_cast<char>((n >> 8) & 0xFF));
        frame.push_back(static_cast<char>(n & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0xFF));
        for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((n >> shift) & 0xFF));
    }
    for (const auto b : mask) frame.push_back(static_cast<char>(b));
    for (std::size_t i = 0; i < n; ++i) {
        frame.push_back(static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]));
    }
    return frame;
}

DecodedFrame decode_frame(std::string_view buffer, std::uint64_t max_payload) {
    DecodedFrame out;
    if (buffer.size() < 2) return out;
    const auto b0 = static_cast<std::uint8_t>(buffer[0]);
    const auto b1 = static_cast<std::uint8_t>(buffer[1]);
    out.opcode = b0 & 0x0F;
    const bool masked = (b1 & 0x80) != 0;
    std::size_t pos = 2;
    std::uint64_t length = b1 & 0x7F;
    if (length == 126 || length == 127) {
        const std::size_t width = length == 126 ? 2 : 8;
        if (buffer.size() < pos + width) return out;
        length = big_endian(buffer.substr(pos, width));
        pos += width;
    }
    out.announced = length;
    if (length > max_payload) {
        out.status = DecodedFrame::Status::TooLarge;
        return out;
    }
    std::array<std::uint8_t, 4> key{};
    if (masked) {
        if (buffer.size() < pos + 4) return out;
        for (std::size_t i = 0; i < 4; ++i) key[i] = static_cast<std::uint8_t>(buffer[pos + i]);
        pos += 4;
    }
    const auto n = static_cast<std::size_t>(length);
    if (buffer.size() - pos < n) return out;
    out.payload.assign(buffer.substr(pos, n));
    if (masked) {
        for (std::size_t i = 0; i < n; ++i) {
            out.payload[i] = static_cast<char>(static_cast<std::uint8_t>(out.payload[i]) ^ key[i % 4]);
        }
    }
    out.consumed = pos + n;
    out.status = DecodedFrame::Status::Complete;
    return out;
}

bool announces_app_state(const DecodedFrame& frame) {
    return frame.status == DecodedFrame::Status::Complete && frame.opcode == 1 &&
           text::is_valid_utf8(frame.payload) && frame.payload.find(kAppStateMarker) != std::string::npos;
}

}  // namespace corvane::plugins::daemon_spawner

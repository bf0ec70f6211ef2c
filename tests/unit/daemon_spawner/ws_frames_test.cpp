#include <gtest/gtest.h>

#include "plugins/daemon_spawner/ws_frames.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

std::string unmask(std::string_view frame, std::size_t header) {
    std::string out;
    for (std::size_t i = header; i < frame.size(); ++i) {
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(frame[i]) ^ kProbeMask[(i - header) % 4]));
    }
    return out;
}

TEST(ProbeFrames, TheAuthMessageChoosesItsLengthFormAtTheBoundary) {
    struct Case {
        std::size_t token_length;
        std::size_t payload;
        std::string header;  // up to the mask key
    };
    const Case cases[] = {
        {99, 125, std::string("\x81\xFD", 2)},
        {100, 126, std::string("\x81\xFE\x00\x7E", 4)},
        {65535 - 26 + 1, 65536, std::string("\x81\xFF\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
    };
    for (const auto& c : cases) {
        const std::string token(c.token_length, 'a');
        const auto message = auth_message(token);
        ASSERT_EQ(message.size(), c.payload);
        const auto frame = masked_text_frame(message);
        ASSERT_EQ(frame.substr(0, c.header.size()), c.header) << c.token_length;
        EXPECT_EQ(frame.substr(c.header.size(), 4), "\x11\x22\x33\x44");
        EXPECT_EQ(unmask(frame, c.header.size() + 4), message);
    }
    EXPECT_EQ(auth_message("a\"b\\c\n"), R"({"token":"a\"b\\c\n","type":"auth"})");
}

TEST(ProbeFrames, HandshakeIsJudgedOnTheStatusLineAlone) {
    EXPECT_TRUE(handshake_accepted("HTTP/1.0 101\r\n\r\n"));
    EXPECT_TRUE(handshake_accepted("HTTP/1.1 101 Switching Protocols\r\n\r\n"));
    EXPECT_FALSE(handshake_accepted("HTTP/1.1 200 OK\r\n\r\n"));
    EXPECT_FALSE(handshake_accepted("HTTP/1.1 10"));
    EXPECT_FALSE(handshake_complete("HTTP/1.1 101\r\n"));
    EXPECT_TRUE(handshake_complete("\r\n\r\n"));
    EXPECT_TRUE(handshake_complete(std::string(4096, 'x')));
    EXPECT_FALSE(handshake_complete(std::string(4095, 'x')));
    EXPECT_NE(handshake_request(8779).find("Host: 127.0.0.1:8779\r\n"), std::string::npos);
    EXPECT_TRUE(handshake_request(8769).ends_with("Sec-WebSocket-Version: 13\r\n\r\n"));
}

TEST(ProbeFrames, ReplyFramesAreDecodedOrRefusedBeforeTheirPayload) {
    const std::string marker = R"({"type":"app:state"})";
    auto text = std::string("\x81", 1) + static_cast<char>(marker.size()) + marker;
    auto f = decode_frame(text, 1024);
    EXPECT_EQ(f.status, DecodedFrame::Status::Complete);
    EXPECT_EQ(f.consumed, text.size());
    EXPECT_TRUE(announces_app_state(f));

    EXPECT_EQ(decode_frame(text.substr(0, text.size() - 1), 1024).status, DecodedFrame::Status::NeedMore);
    // A masked server frame is unmasked.
    EXPECT_TRUE(announces_app_state(decode_frame(masked_text_frame(marker), 1024)));
    // The marker in a binary frame, with a blank, or in bytes that are not UTF-8 does not count.
    auto binary = text;
    binary[0] = static_cast<char>(0x82);
    EXPECT_FALSE(announces_app_state(decode_frame(binary, 1024)));
    const std::string spaced = R"({"type": "app:state"})";
    EXPECT_FALSE(announces_app_state(decode_frame(std::string("\x81", 1) + static_cast<char>(spaced.size()) + spaced, 1024)));
    const std::string bad = marker + "\xFF";
    EXPECT_FALSE(announces_app_state(decode_frame(std::string("\x81", 1) + static_cast<char>(bad.size()) + bad, 1024)));
    // 2^63 announced in the header alone: refused without waiting for a byte of it.
    const std::string huge("\x81\x7F\x80\x00\x00\x00\x00\x00\x00\x00", 10);
    auto h = decode_frame(huge, 1 << 20);
    EXPECT_EQ(h.status, DecodedFrame::Status::TooLarge);
    EXPECT_EQ(h.announced, 1ULL << 63);
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

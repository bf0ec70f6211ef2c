#include "plugins/deep_link/daemon_messages.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include "plugins/daemon_spawner/ipc_token.hpp"
#include "plugins/daemon_spawner/ws_frames.hpp"

namespace corvane::plugins::deep_link {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

constexpr auto tuple_awaitable = net::as_tuple(net::use_awaitable);

// What the header at the front of `bytes` says, once it is all there.
struct FrameHeader {
    std::size_t header_bytes = 0;  // 0: not all there yet
    std::uint8_t opcode = 0;
    std::uint64_t payload = 0;
};

FrameHeader parse_header(std::string_view bytes) {
    FrameHeader h;
    if (bytes.size() < 2) return h;
    const auto b0 = static_cast<std::uint8_t>(bytes[0]);
    const auto b1 = static_cast<std::uint8_t>(bytes[1]);
    std::size_t need = 2;
    const std::uint8_t len7 = b1 & 0x7F;
    if (len7 == 126) need += 2;
    if (len7 == 127) need += 8;
    if ((b1 & 0x80) != 0) need += 4;
    if (bytes.size() < need) return h;
    std::uint64_t len = len7;
    if (len7 >= 126) {
        const std::size_t n = len7 == 126 ? 2 : 8;
        len = 0;
        for (std::size_t i = 0; i < n; ++i) len = (len << 8) | static_cast<std::uint8_t>(bytes[2 + i]);
    }
    h.header_bytes = need;
    h.opcode = b0 & 0x0F;
    h.payload = len;
    return h;
}

// Writes a close frame without status code and reads what the daemon still sends, skipping
// frames without keeping them, until its close frame, the end of the stream, a frame announcing
// more than `max_frame` bytes, or the stream's deadline. The socket is closed in every case.
net::awaitable<void> close_within_deadline(beast::tcp_stream& stream, std::uint64_t max_frame) {
    std::array<std::uint8_t, 6> close_frame{0x88, 0x80, 0, 0, 0, 0};
    std::random_device rd;
    for (std::size_t i = 2; i < close_frame.size(); ++i) close_frame[i] = static_cast<std::uint8_t>(rd());
    auto [wec, wn] = co_await net::async_write(stream, net::buffer(close_frame), tuple_awaitable);
    if (!wec) {
        std::string pending;
        std::uint64_t skip = 0;  // payload bytes of the current frame not yet read
        std::array<char, 4096> chunk{};
        for (bool done = false; !done;) {
            while (!done) {
                if (skip > 0) {
                    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(skip, pending.size()));
                    pending.erase(0, n);
                    skip -= n;
                    if (skip > 0) break;
                }
                const auto h = parse_header(pending);
                if (h.header_bytes == 0) break;
                if (h.payload > max_frame) done = true;
                if (h.opcode == 0x8) done = true;
                pending.erase(0, h.header_bytes);
                skip = h.payload;
            }
            if (done) break;
            auto [rec, n] = co_await stream.async_read_some(net::buffer(chunk), tuple_awaitable);
            if (rec) break;
            pending.append(chunk.data(), n);
        }
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
}

}  // namespace

Json logout_message() { return Json{{"type", "logout"}}; }

Json oauth_callback_message(const std::string& url) {
    Json m = Json::object();
    m["type"] = "auth:oauth-callback";
    m["url"] = url;
    return m;
}

net::awaitable<Result<void>> send_to_daemon(net::any_io_executor executor, Json message, OneShotSettings s) {
    auto token = s.read_token ? s.read_token() : daemon_spawner::read_ipc_token();
    if (!token) co_return fail("IPC token unavailable: {}", token.error().message());

    websocket::stream<beast::tcp_stream> ws(executor);
    auto& tcp_layer = beast::get_lowest_layer(ws);
    // One deadline for connecting, the upgrade and both frames: the TCP stream's expiry is a
    // point in time that every read and write under it obeys.
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    tcp_layer.expires_after(s.exchange_timeout);
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), s.port);
    auto [cec] = co_await tcp_layer.async_connect(endpoint, tuple_awaitable);
    if (cec) co_return fail("Daemon unreachable: {}", cec.message());
    auto [hec] = co_await ws.async_handshake("127.0.0.1:" + std::to_string(s.port), "/", tuple_awaitable);
    if (hec) co_return fail("Daemon unreachable: {}", hec.message());

    ws.text(true);
    const auto auth = daemon_spawner::auth_message(*token);
    auto [aec, an] = co_await ws.async_write(net::buffer(auth), tuple_awaitable);
    if (aec) co_return fail("Failed to authenticate to daemon: {}", aec.message());

    const auto text = to_compact(message);
    auto [mec, mn] = co_await ws.async_write(net::buffer(text), tuple_awaitable);
    if (mec) co_return fail("Failed to send to daemon: {}", mec.message());

    // The closing handshake is ours, not the WebSocket stream's: after a frame it cannot take
    // (or a close that is not followed by the end of the stream) the stream waits for the peer
    // to end the connection, past any time limit. The outcome does not change the reply.
    tcp_layer.expires_after(s.close_wait);
    co_await close_within_deadline(tcp_layer, s.max_frame_bytes);
    co_return Result<void>{};
}

}  // namespace corvane::plugins::deep_link

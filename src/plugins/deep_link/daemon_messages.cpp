#include "plugins/deep_link/daemon_messages.hpp"

#include <boost/asio/as_tuple.hpp>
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
    // Time limits come from the TCP stream's expiry, set before each step.
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    tcp_layer.expires_after(s.connect_timeout);
    const tcp::endpoint endpoint(net::ip::address_v4::loopback(), s.port);
    auto [cec] = co_await tcp_layer.async_connect(endpoint, tuple_awaitable);
    if (cec) co_return fail("Daemon unreachable: {}", cec.message());
    auto [hec] = co_await ws.async_handshake("127.0.0.1:" + std::to_string(s.port), "/", tuple_awaitable);
    if (hec) co_return fail("Daemon unreachable: {}", hec.message());

    ws.text(true);
    const auto auth = daemon_spawner::auth_message(*token);
    tcp_layer.expires_after(s.write_timeout);
    auto [aec, an] = co_await ws.async_write(net::buffer(auth), tuple_awaitable);
    if (aec) co_return fail("Failed to authenticate to daemon: {}", aec.message());

    const auto text = to_compact(message);
    tcp_layer.expires_after(s.write_timeout);
    auto [mec, mn] = co_await ws.async_write(net::buffer(text), tuple_awaitable);
    if (mec) co_return fail("Failed to send to daemon: {}", mec.message());

    // Our close, then whatever the daemon still sends until its close or the end of the
    // stream, within the wait; the outcome does not change the reply.
    tcp_layer.expires_after(s.close_wait);
    auto [xec] = co_await ws.async_close(websocket::close_reason{}, tuple_awaitable);
    (void)xec;
    co_return Result<void>{};
}

}  // namespace corvane::plugins::deep_link

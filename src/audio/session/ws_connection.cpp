#include "audio/session/ws_connection.hpp"

#include <openssl/ssl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>

#include <mutex>
#include <thread>
#include <vector>

namespace corvane::audio {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace {

constexpr auto tuple_awaitable = net::as_tuple(net::use_awaitable);

std::shared_ptr<net::ssl::context> tls_context() {
    static const auto ctx = [] {
        auto c = std::make_shared<net::ssl::context>(net::ssl::context::tls_client);
        c->set_default_verify_paths();
        c->set_verify_mode(net::ssl::verify_peer);
        return c;
    }();
    return ctx;
}

template <class Ws>
class Connection final : public WsConnection, public std::enable_shared_from_this<Connection<Ws>> {
public:
    template <class... A>
    explicit Connection(std::shared_ptr<net::ssl::context> tls, std::chrono::milliseconds send_timeout,
                        net::any_io_executor ex, A&&... args)
        : tls_(std::move(tls)), send_timeout_(send_timeout), watchdog_(ex), ws_(ex, std::forward<A>(args)...) {}

    Ws& ws() { return ws_; }

    net::awaitable<error_code> send_text(std::string text) override {
        ws_.text(true);
        const auto turn = watch();
        auto [ec, n] = co_await ws_.async_write(net::buffer(text), tuple_awaitable);
        co_return unwatch(turn, ec);
    }
    net::awaitable<error_code> send_binary(std::span<const std::uint8_t> bytes) override {
        ws_.binary(true);
        const auto turn = watch();
        auto [ec, n] = co_await ws_.async_write(net::buffer(bytes.data(), bytes.size()), tuple_awaitable);
        co_return unwatch(turn, ec);
    }
    net::awaitable<error_code> ping() override {
        const auto turn = watch();
        auto [ec] = co_await ws_.async_ping({}, tuple_awaitable);
        co_return unwatch(turn, ec);
    }
    net::awaitable<error_code> close() override {
        const auto turn = watch();
        auto [ec] = co_await ws_.async_close(websocket::close_reason{}, tuple_awaitable);
        co_return unwatch(turn, ec);
    }
    net::awaitable<WsReadItem> read() override {
        beast::flat_buffer buf;
        auto [ec, n] = co_await ws_.async_read(buf, tuple_awaitable);
        WsReadItem item;
        if (!ec) {
            item.kind = ws_.got_text() ? WsReadItem::Kind::Text : WsReadItem::Kind::Binary;
            if (ws_.got_text()) item.data = beast::buffers_to_string(buf.data());
            co_return item;
        }
        if (ec == websocket::error::closed) {
            item.kind = WsReadItem::Kind::Close;
            item.close_has_payload = ws_.reason().code != websocket::close_code::none;
            item.close_reason = std::string(ws_.reason().reason.c_str());
            co_return item;
        }
        if (ec == net::error::eof || ec == net::error::operation_aborted || ec == net::ssl::error::stream_truncated ||
            ec == net::error::bad_descriptor) {
            item.kind = WsReadItem::Kind::End;
            co_return item;
        }
        item.kind = WsReadItem::Kind::Error;
        item.error = ws_error_text(ec);
        co_return item;
    }
    void abort() override {
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }
    [[nodiscard]] bool is_open() const override { return ws_.is_open(); }
    [[nodiscard]] net::any_io_executor executor() const override { return const_cast<Ws&>(ws_).get_executor(); }

private:
    // Arms the send bound; the returned turn tells a late expiry from the current send's.
    std::uint64_t watch() {
        const std::uint64_t turn = ++turn_;
        watchdog_.expires_after(send_timeout_);
        watchdog_.async_wait([weak = this->weak_from_this(), turn](error_code ec) {
            if (ec) return;
            auto self = weak.lock();
            if (!self || self->turn_ != turn || self->done_ == turn) return;
            self->timed_out_ = true;
            self->abort();
        });
        return turn;
    }
    error_code unwatch(std::uint64_t turn, error_code ec) {
        done_ = turn;
        watchdog_.cancel();
        if (ec && timed_out_) return beast::error::timeout;
        return ec;
    }

    std::shared_ptr<net::ssl::context> tls_;  // outlives the stream that uses it
    std::chrono::milliseconds send_timeout_;
    net::steady_timer watchdog_;
    std::uint64_t turn_ = 0;
    std::uint64_t done_ = 0;
    bool timed_out_ = false;
    Ws ws_;
};

// Gives each opening step the bound and lets the attempt's cancel drop the socket. The drop is
// posted to the connection's strand, where every operation on it runs.
template <class Conn>
void guard_opening(const std::shared_ptr<Conn>& conn, const ConnectOptions& options, net::any_io_executor ex,
                   std::chrono::steady_clock::time_point deadline) {
    beast::get_lowest_layer(conn->ws()).expires_at(deadline);
    if (!options.attempt) return;
    options.attempt->on_cancel([weak = std::weak_ptr<Conn>(conn), ex] {
        net::post(ex, [weak] {
            // Closed, not cancelled: a cancel between two steps would miss the next one.
            if (auto c = weak.lock()) c->abort();
        });
    });
}

// The client's text, except for the two ways this side ends an opening step itself.
std::string opening_error(const error_code& ec, const ConnectOptions& options) {
    if (options.attempt && options.attempt->cancelled()) return "connection attempt cancelled";
    if (ec == beast::error::timeout || ec == net::error::operation_aborted)
        return fmt::format("no answer within {} ms (timeout)", options.open_timeout.count());
    return ws_error_text(ec);
}

template <class Conn>
Result<void> opened(const std::shared_ptr<Conn>& conn, const ConnectOptions& options) {
    beast::get_lowest_layer(conn->ws()).expires_never();
    if (options.attempt) {
        options.attempt->on_cancel([] {});
        if (options.attempt->cancelled()) return fail("connection attempt cancelled");
    }
    return {};
}

template <class Ws>
void prepare(Ws& ws, const AudioRequest& req) {
    ws.set_option(websocket::stream_base::timeout{websocket::stream_base::none(), websocket::stream_base::none(), false});
    ws.auto_fragment(false);
    ws.set_option(websocket::stream_base::decorator([headers = req.headers](websocket::request_type& r) {
        for (const auto& [name, value] : headers) r.set(name, value);
    }));
}

std::string host_header(const WsUrl& u) {
    const bool v6 = u.host.find(':') != std::string::npos;
    std::string host = v6 ? "[" + u.host + "]" : u.host;
    const bool default_port = (u.scheme == "ws" && u.port == "80") || (u.scheme == "wss" && u.port == "443");
    return default_port ? host : host + ":" + u.port;
}

}  // namespace

std::string ws_error_text(const error_code& ec) { return ec.message(); }

namespace {

// The name lookup. The system's resolver cannot be called off once it is at it, and Asio's
// resolver thread would hold the runtime's end until it answers: the lookup runs on a thread of
// its own that holds nothing of the runtime, and its answer is awaited until the deadline or the
// attempt's cancel, whichever comes first; a late one is dropped.
struct Lookup {
    std::mutex mu;
    bool done = false;
    error_code ec;
    std::vector<tcp::endpoint> endpoints;
};

net::awaitable<Result<std::vector<tcp::endpoint>>> look_up(const WsUrl& u, const ConnectOptions& options,
                                                           std::chrono::steady_clock::time_point deadline) {
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host = u.host, port = u.port] {
        net::io_context own;
        tcp::resolver resolver(own);
        error_code ec;
        const auto results = resolver.resolve(host, port, ec);
        std::vector<tcp::endpoint> endpoints;
        for (const auto& r : results) endpoints.push_back(r.endpoint());
        std::lock_guard lock(lookup->mu);
        lookup->ec = ec;
        lookup->endpoints = std::move(endpoints);
        lookup->done = true;
    }).detach();
    const auto answered = [&] {
        std::lock_guard lock(lookup->mu);
        return lookup->done;
    };
    const auto called_off = [&] { return options.attempt && options.attempt->cancelled(); };
    // Most answers come from the hosts file or a cache within a millisecond.
    net::steady_timer poll(co_await net::this_coro::executor);
    for (auto step = std::chrono::milliseconds(1);
         !answered() && !called_off() && std::chrono::steady_clock::now() < deadline;
         step = std::min(step * 2, std::chrono::milliseconds(20))) {
        poll.expires_after(step);
        (void)co_await poll.async_wait(tuple_awaitable);
    }
    if (called_off()) co_return fail("connection attempt cancelled");
    if (!answered()) co_return fail("IO error: no answer within {} ms (timeout)", options.open_timeout.count());
    error_code ec;
    std::vector<tcp::endpoint> endpoints;
    {
        std::lock_guard lock(lookup->mu);
        ec = lookup->ec;
        endpoints = std::move(lookup->endpoints);
    }
    if (ec) co_return fail("IO error: {}", ws_error_text(ec));
    co_return endpoints;
}

}  // namespace

net::awaitable<Result<std::shared_ptr<WsConnection>>> WsConnection::connect(AudioRequest req,
                                                                             net::any_io_executor executor,
                                                                             ConnectOptions options) {
    // The whole opening runs on the connection's strand, where its timers and the attempt's
    // cancel act too: nothing of the socket is touched from two threads.
    auto opening = open(std::move(req), executor, std::move(options));
    co_return co_await net::co_spawn(executor, std::move(opening), net::use_awaitable);
}

net::awaitable<Result<std::shared_ptr<WsConnection>>> WsConnection::open(AudioRequest req,
                                                                          net::any_io_executor executor,
                                                                          ConnectOptions options) {
    const WsUrl& u = req.parsed;
    if (u.scheme != "ws" && u.scheme != "wss") co_return fail("URL error: unsupported URL scheme {}", u.scheme);

    // One bound for the whole opening, the name lookup included.
    const auto deadline = std::chrono::steady_clock::now() + options.open_timeout;
    auto resolved = co_await look_up(u, options, deadline);
    if (!resolved) co_return std::unexpected(std::move(resolved).error());
    const std::vector<tcp::endpoint> endpoints = std::move(*resolved);

    if (u.scheme == "ws") {
        using Ws = websocket::stream<beast::tcp_stream>;
        auto conn = std::make_shared<Connection<Ws>>(nullptr, options.send_timeout, executor);
        guard_opening(conn, options, executor, deadline);
        auto [cec, ep] = co_await beast::get_lowest_layer(conn->ws()).async_connect(endpoints, tuple_awaitable);
        if (cec) co_return fail("IO error: {}", opening_error(cec, options));
        prepare(conn->ws(), req);
        auto [hec] = co_await conn->ws().async_handshake(host_header(u), u.target, tuple_awaitable);
        if (hec) co_return fail("WebSocket handshake failed: {}", opening_error(hec, options));
        if (auto r = opened(conn, options); !r) co_return std::unexpected(std::move(r).error());
        co_return std::shared_ptr<WsConnection>(conn);
    }

    using Ws = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
    auto tls = tls_context();
    auto conn = std::make_shared<Connection<Ws>>(tls, options.send_timeout, executor, *tls);
    guard_opening(conn, options, executor, deadline);
    auto& ssl = conn->ws().next_layer();
    if (SSL_ctrl(ssl.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(u.host.c_str())) != 1) co_return fail("TLS error: cannot set server name");
    ssl.set_verify_callback(net::ssl::host_name_verification(u.host));
    auto [cec, ep] = co_await beast::get_lowest_layer(conn->ws()).async_connect(endpoints, tuple_awaitable);
    if (cec) co_return fail("IO error: {}", opening_error(cec, options));
    auto [tec] = co_await ssl.async_handshake(net::ssl::stream_base::client, tuple_awaitable);
    if (tec) co_return fail("TLS error: {}", opening_error(tec, options));
    prepare(conn->ws(), req);
    auto [hec] = co_await conn->ws().async_handshake(host_header(u), u.target, tuple_awaitable);
    if (hec) co_return fail("WebSocket handshake failed: {}", opening_error(hec, options));
    if (auto r = opened(conn, options); !r) co_return std::unexpected(std::move(r).error());
    co_return std::shared_ptr<WsConnection>(conn);
}

}  // namespace corvane::audio

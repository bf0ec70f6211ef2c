#include "ws_test_server.hpp"

#include <array>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace corvane::testing {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {
constexpr auto tuple_awaitable = net::as_tuple(net::use_awaitable);
}

struct WsTestServer::Impl {
    net::io_context io;
    tcp::acceptor acceptor{io};
    std::function<ServerScript(std::size_t)> script;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    std::vector<ServerConnection> conns;
    std::thread thread;

    template <class F>
    void update(std::size_t i, F f) {
        {
            std::lock_guard lock(mu);
            f(conns[i]);
        }
        cv.notify_all();
    }

    net::awaitable<void> serve(tcp::socket socket, std::size_t index) {
        const ServerScript sc = script ? script(index) : ServerScript{};
        if (sc.silent) {
            // Read without ever answering, to see when the client gives up the connection.
            std::array<char, 4096> sink{};
            for (;;) {
                auto [ec, n] = co_await socket.async_read_some(net::buffer(sink), tuple_awaitable);
                if (ec) break;
            }
            update(index, [](ServerConnection& c) { c.ended = true; });
            co_return;
        }
        if (sc.stop_reading_after_hello) {
            // A small receive window, so that the client's sends back up soon once reading stops.
            beast::error_code ignored;
            socket.set_option(net::socket_base::receive_buffer_size(4096), ignored);
        }
        beast::flat_buffer buf;
        http::request<http::string_body> req;
        auto [rec, n] = co_await http::async_read(socket, buf, req, tuple_awaitable);
        if (rec) co_return;
        update(index, [&](ServerConnection& c) {
            c.target = std::string(req.target());
            for (const auto& f : req) c.headers[std::string(f.name_string())] = std::string(f.value());
            c.upgrade_requested = true;
        });
        if (sc.answer_upgrade_when) {
            net::steady_timer poll(io);
            while (!sc.answer_upgrade_when()) {
                poll.expires_after(std::chrono::milliseconds(10));
                (void)co_await poll.async_wait(tuple_awaitable);
            }
        }
        if (sc.reject_handshake) {
            http::response<http::string_body> res{http::status::unauthorized, req.version()};
            res.body() = "no";
            res.prepare_payload();
            (void)co_await http::async_write(socket, res, tuple_awaitable);
            update(index, [](ServerConnection& c) { c.ended = true; });
            co_return;
        }
        websocket::stream<beast::tcp_stream> ws(std::move(socket));
        ws.auto_fragment(false);
        ws.control_callback([this, index](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::ping)
                update(index, [&](ServerConnection& c) {
                    c.messages.push_back({ReceivedMessage::Kind::Ping, std::string(payload)});
                });
        });
        auto [aec] = co_await ws.async_accept(req, tuple_awaitable);
        if (aec) {
            update(index, [](ServerConnection& c) { c.ended = true; });
            co_return;
        }
        update(index, [](ServerConnection& c) { c.upgraded = true; });
        std::size_t binaries = 0;
        bool hello_seen = false;
        for (;;) {
            beast::flat_buffer data;
            auto [ec, len] = co_await ws.async_read(data, tuple_awaitable);
            if (ec) {
                update(index, [&](ServerConnection& c) {
                    c.client_closed = ec == websocket::error::closed;
                    c.ended = true;
                });
                co_return;
            }
            const bool text = ws.got_text();
            update(index, [&](ServerConnection& c) {
                c.messages.push_back({text ? ReceivedMessage::Kind::Text : ReceivedMessage::Kind::Binary,
                                      beast::buffers_to_string(data.data())});
            });
            if (!text) ++binaries;
            if (text && !hello_seen) {
                hello_seen = true;
                for (const auto& t : sc.texts_after_hello) {
                    ws.text(true);
                    (void)co_await ws.async_write(net::buffer(t), tuple_awaitable);
                }
                if (sc.close_after_hello || sc.close_without_payload_after_hello) {
                    websocket::close_reason cr;
                    if (sc.close_after_hello) cr = websocket::close_reason(static_cast<websocket::close_code>(sc.close_after_hello->first),
                                                                           sc.close_after_hello->second);
                    (void)co_await ws.async_close(cr, tuple_awaitable);
                    update(index, [](ServerConnection& c) { c.ended = true; });
                    co_return;
                }
                if (sc.stop_reading_after_hello) {
                    // Keep the socket open without reading until the client drops it.
                    net::steady_timer idle(io, std::chrono::seconds(120));
                    (void)co_await idle.async_wait(tuple_awaitable);
                    co_return;
                }
            }
            if (sc.drop_after_binary && binaries >= *sc.drop_after_binary) {
                beast::error_code ignored;
                beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
                beast::get_lowest_layer(ws).socket().close(ignored);
                update(index, [](ServerConnection& c) { c.ended = true; });
                co_return;
            }
        }
    }

    net::awaitable<void> accept_loop() {
        for (;;) {
            auto accepted = co_await acceptor.async_accept(tuple_awaitable);
            if (std::get<0>(accepted)) co_return;
            tcp::socket socket = std::move(std::get<1>(accepted));
            std::size_t index = 0;
            {
                std::lock_guard lock(mu);
                index = conns.size();
                conns.emplace_back();
            }
            cv.notify_all();
            net::co_spawn(io, serve(std::move(socket), index), net::detached);
        }
    }
};

WsTestServer::WsTestServer(std::function<ServerScript(std::size_t)> script) : impl_(std::make_unique<Impl>()) {
    impl_->script = std::move(script);
    tcp::endpoint ep(net::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    net::co_spawn(impl_->io, impl_->accept_loop(), net::detached);
    impl_->thread = std::thread([this] { impl_->io.run(); });
}

WsTestServer::~WsTestServer() {
    impl_->io.stop();
    impl_->thread.join();
}

void WsTestServer::run_on_server_thread(std::function<void()> fn) { net::post(impl_->io, std::move(fn)); }

std::string WsTestServer::url(const std::string& path_and_query) const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path_and_query;
}

std::vector<ServerConnection> WsTestServer::connections() const {
    std::lock_guard lock(impl_->mu);
    return impl_->conns;
}

std::vector<std::string> WsTestServer::received(ReceivedMessage::Kind kind) const {
    std::lock_guard lock(impl_->mu);
    std::vector<std::string> out;
    for (const auto& c : impl_->conns) {
        for (const auto& m : c.messages) {
            if (m.kind == kind) out.push_back(m.data);
        }
    }
    return out;
}

bool WsTestServer::wait_until(const std::function<bool(const std::vector<ServerConnection>&)>& pred,
                              std::chrono::milliseconds limit) const {
    std::unique_lock lock(impl_->mu);
    return impl_->cv.wait_for(lock, limit, [&] { return pred(impl_->conns); });
}

std::uint16_t WsTestServer::closed_port() {
    net::io_context io;
    tcp::acceptor a(io, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    const auto port = a.local_endpoint().port();
    a.close();
    return port;
}

}  // namespace corvane::testing

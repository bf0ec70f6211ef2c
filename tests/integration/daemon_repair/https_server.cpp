#include "https_server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <thread>

namespace corvane::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpsServer::Impl {
    std::map<std::string, std::string> bodies;
    net::io_context ctx;
    net::ssl::context tls{net::ssl::context::tls_server};
    tcp::acceptor acceptor{ctx};
    std::thread thread;
    mutable std::mutex mu;
    std::vector<std::string> requested;

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            serve(std::move(socket));
            accept();
        });
    }

    void serve(tcp::socket socket) {
        // One request per connection, handled to the end before the next accept.
        beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
        beast::error_code ec;
        stream.handshake(net::ssl::stream_base::server, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::read(stream, buffer, req, ec);
        if (ec) return;
        const std::string target(req.target());
        http::response<http::string_body> res;
        res.version(11);
        res.keep_alive(false);
        {
            std::lock_guard lock(mu);
            requested.push_back(target);
            if (auto it = bodies.find(target); it != bodies.end()) {
                res.result(http::status::ok);
                res.body() = it->second;
            } else {
                res.result(http::status::not_found);
            }
        }
        res.prepare_payload();
        http::write(stream, res, ec);
        stream.shutdown(ec);
    }
};

HttpsServer::HttpsServer() : impl_(std::make_unique<Impl>()) {
    impl_->tls.use_certificate_chain_file(FIXTURES_DIR "/loopback.pem");
    impl_->tls.use_private_key_file(FIXTURES_DIR "/loopback.key", net::ssl::context::pem);
    const tcp::endpoint ep(net::ip::address_v4::loopback(), 0);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->ctx.run(); });
}

HttpsServer::~HttpsServer() {
    impl_->ctx.stop();
    impl_->thread.join();
}

std::string HttpsServer::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

void HttpsServer::serve(const std::string& path, std::string body) {
    std::lock_guard lock(impl_->mu);
    impl_->bodies[path] = std::move(body);
}

std::vector<std::string> HttpsServer::requested() const {
    std::lock_guard lock(impl_->mu);
    return impl_->requested;
}

}  // namespace corvane::testing

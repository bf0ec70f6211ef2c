#include "https_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <thread>
#include <atomic>
#include <chrono>
#include <set>

namespace corvane::testing {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpsServer::Impl {
    std::map<std::string, std::string> bodies;
    std::set<std::string> trickled;
    std::atomic<bool> stopping{false};
    net::io_context ctx;
    net::ssl::context tls{net::ssl::context::tls_server};
    tcp::acceptor acceptor{ctx};
    std::thread thread;
    mutable std::mutex mu;
    std::vector<std::string> requested;
    bool plain = false;

    void start(std::uint16_t port) {
        const tcp::endpoint ep(net::ip::address_v4::loopback(), port);
        acceptor.open(ep.protocol());
        acceptor.set_option(tcp::acceptor::reuse_address(true));
        acceptor.bind(ep);
        acceptor.listen();
        accept();
        thread = std::thread([this] { ctx.run(); });
    }

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
            if (ec) return;
            serve(std::move(socket));
            accept();
        });
    }

    void serve(tcp::socket socket) {
        // One request per connection, handled to the end before the next accept.
        beast::error_code ec;
        if (plain) {
            beast::tcp_stream stream(std::move(socket));
            answer(stream);
            stream.socket().shutdown(tcp::socket::shutdown_both, ec);
            return;
        }
        beast::ssl_stream<beast::tcp_stream> stream(std::move(socket), tls);
        stream.handshake(net::ssl::stream_base::server, ec);
        if (ec) return;
        answer(stream);
        stream.shutdown(ec);
    }

    template <class Stream>
    void answer(Stream& stream) {
        beast::error_code ec;
        beast::flat_buffer buffer;
        http::request<http::string_body> req;
        http::read(stream, buffer, req, ec);
        if (ec) return;
        const std::string target(req.target());
        bool trickle = false;
        {
            std::lock_guard lock(mu);
            trickle = trickled.contains(target);
            if (trickle) requested.push_back(target);
        }
        if (trickle) {
            // A body that never ends: a byte now and then, until the client goes or the server stops.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n";
            net::write(stream, net::buffer(head), ec);
            while (!ec && !stopping.load()) {
                net::write(stream, net::buffer("x", 1), ec);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            return;
        }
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
    }
};

std::filesystem::path write_self_signed(const std::string& host, const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (key == nullptr || cert == nullptr) throw std::runtime_error("cannot make a test certificate");
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::string san = "DNS:" + host + ",IP:127.0.0.1";
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, san}, std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    const auto cert_path = dir / (host + ".pem");
    const auto key_path = dir / (host + ".key");
    FILE* f = std::fopen(cert_path.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(key_path.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return cert_path;
}

HttpsServer::HttpsServer() : HttpsServer(FIXTURES_DIR "/loopback.pem", FIXTURES_DIR "/loopback.key") {}

HttpsServer::HttpsServer(const std::filesystem::path& cert, const std::filesystem::path& key)
    : impl_(std::make_unique<Impl>()) {
    impl_->tls.use_certificate_chain_file(cert.string());
    impl_->tls.use_private_key_file(key.string(), net::ssl::context::pem);
    impl_->start(0);
    port_ = impl_->acceptor.local_endpoint().port();
}

HttpsServer::HttpsServer(PlainHttp plain) : impl_(std::make_unique<Impl>()) {
    impl_->plain = true;
    impl_->start(plain.port);
    port_ = plain.port;
}

HttpsServer::~HttpsServer() {
    impl_->stopping = true;
    impl_->ctx.stop();
    impl_->thread.join();
}

std::string HttpsServer::url(const std::string& path) const {
    return (impl_->plain ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_) + path;
}

void HttpsServer::serve(const std::string& path, std::string body) {
    std::lock_guard lock(impl_->mu);
    impl_->bodies[path] = std::move(body);
}

void HttpsServer::trickle(const std::string& path) {
    std::lock_guard lock(impl_->mu);
    impl_->trickled.insert(path);
}

std::vector<std::string> HttpsServer::requested() const {
    std::lock_guard lock(impl_->mu);
    return impl_->requested;
}

bool HttpsServer::wait_for_request(const std::string& path, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto asked = requested();
        if (std::find(asked.begin(), asked.end(), path) != asked.end()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

int loopback_socket(std::uint16_t port, bool listen_on) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    const int rc = listen_on ? ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr)
                             : ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc != 0 || (listen_on && ::listen(fd, 16) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const auto w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

struct ConnectProxy::Impl {
    std::uint16_t to = 0;
    int listener = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::vector<std::thread> tunnels;
    mutable std::mutex mu;
    std::vector<std::string> targets;

    void tunnel(int client) {
        // The request head, up to its blank line; nothing follows it before our answer.
        std::string head;
        char c = 0;
        while (head.size() < 8192 && !head.ends_with("\r\n\r\n") && ::recv(client, &c, 1, 0) == 1) head.push_back(c);
        const auto space = head.find(' ');
        const auto end = head.find(' ', space + 1);
        if (!head.starts_with("CONNECT ") || end == std::string::npos) {
            ::close(client);
            return;
        }
        {
            std::lock_guard lock(mu);
            targets.push_back(head.substr(space + 1, end - space - 1));
        }
        const int server = loopback_socket(to, false);
        const std::string answer = server >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n" : "HTTP/1.1 502 Bad Gateway\r\n\r\n";
        if (server < 0 || !send_all(client, answer.data(), answer.size())) {
            if (server >= 0) ::close(server);
            ::close(client);
            return;
        }
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        char buf[16384];
        while (!stopping && ::poll(fds, 2, 200) >= 0) {
            bool ended = false;
            for (int i = 0; i < 2 && !ended; ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                const auto n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                ended = n <= 0 || !send_all(fds[1 - i].fd, buf, static_cast<std::size_t>(n));
            }
            if (ended) break;
        }
        ::close(server);
        ::close(client);
    }
};

ConnectProxy::ConnectProxy(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
    impl_->to = port;
    impl_->listener = loopback_socket(0, true);
    if (impl_->listener < 0) throw std::runtime_error("cannot listen for the proxy");
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&addr), &len);
    impl_->port = ntohs(addr.sin_port);
    impl_->acceptor = std::thread([impl = impl_.get()] {
        for (;;) {
            const int client = ::accept4(impl->listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 || impl->stopping) {
                if (client >= 0) ::close(client);
                return;
            }
            impl->tunnels.emplace_back([impl, client] { impl->tunnel(client); });
        }
    });
}

ConnectProxy::~ConnectProxy() {
    impl_->stopping = true;
    ::shutdown(impl_->listener, SHUT_RDWR);
    impl_->acceptor.join();
    ::close(impl_->listener);
    for (auto& t : impl_->tunnels) t.join();
}

std::string ConnectProxy::url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

std::vector<std::string> ConnectProxy::targets() const {
    std::lock_guard lock(impl_->mu);
    return impl_->targets;
}

}  // namespace corvane::testing

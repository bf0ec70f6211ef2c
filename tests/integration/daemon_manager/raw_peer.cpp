#include "raw_peer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "plugins/daemon_spawner/ws_frames.hpp"

namespace corvane::testing {

RawPeer::RawPeer(Script script) : script_(std::move(script)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0) {
        throw std::runtime_error("cannot listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            pollfd p{listen_fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++accepted_;
            workers_.emplace_back([this, fd] {
                if (script_) script_(fd);
                ::close(fd);
            });
        }
    });
}

RawPeer::~RawPeer() {
    stopping_ = true;
    acceptor_.join();
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    for (auto& w : workers_) w.join();
}

std::uint16_t RawPeer::closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string RawPeer::read_until(int fd, const std::string& end, std::size_t limit) {
    std::string out;
    char c = 0;
    while (out.size() < limit && out.find(end) == std::string::npos) {
        if (::recv(fd, &c, 1, 0) != 1) break;
        out.push_back(c);
    }
    return out;
}

bool RawPeer::read_exact(int fd, std::string& out, std::size_t n) {
    out.resize(n);
    std::size_t done = 0;
    while (done < n) {
        const auto r = ::recv(fd, out.data() + done, n - done, 0);
        if (r <= 0) return false;
        done += static_cast<std::size_t>(r);
    }
    return true;
}

void RawPeer::write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string RawPeer::read_client_frame(int fd) {
    std::string buffer;
    for (;;) {
        auto f = plugins::daemon_spawner::decode_frame(buffer, 1 << 20);
        if (f.status == plugins::daemon_spawner::DecodedFrame::Status::Complete) return f.payload;
        char chunk[512];
        const auto n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return {};
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string RawPeer::server_text_frame(const std::string& payload) {
    std::string f("\x81", 1);
    if (payload.size() <= 125) {
        f.push_back(static_cast<char>(payload.size()));
    } else {
        f.push_back(static_cast<char>(126));
        f.push_back(static_cast<char>((payload.size() >> 8) & 0xFF));
        f.push_back(static_cast<char>(payload.size() & 0xFF));
    }
    return f + payload;
}

std::string RawPeer::accept_upgrade(int fd, const std::string& status_line) {
    (void)read_until(fd, "\r\n\r\n");
    write_all(fd, status_line + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n");
    return read_client_frame(fd);
}

void RawPeer::accept_client(int fd) {
    const auto request = read_until(fd, "\r\n\r\n");
    const std::string field = "Sec-WebSocket-Key: ";
    auto at = request.find(field);
    std::string key;
    if (at != std::string::npos) key = request.substr(at + field.size(), request.find("\r\n", at) - at - field.size());
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char encoded[64] = {0};
    EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    write_all(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
                      std::string(reinterpret_cast<char*>(encoded)) + "\r\n\r\n");
}

std::pair<int, std::string> RawPeer::read_frame(int fd) {
    std::string buffer;
    for (;;) {
        auto f = plugins::daemon_spawner::decode_frame(buffer, 1 << 20);
        if (f.status == plugins::daemon_spawner::DecodedFrame::Status::Complete) return {f.opcode, f.payload};
        char c = 0;
        if (::recv(fd, &c, 1, 0) != 1) return {-1, {}};
        buffer.push_back(c);
    }
}

}  // namespace corvane::testing

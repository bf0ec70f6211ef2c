#include "stalling_proxy.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace corvane::testing {
namespace {

int connect_unix(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of it; false when the peer is gone.
bool write_all(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

struct Relay {
    int client;
    int upstream;  // -1: a silent connection
};

}  // namespace

StallingProxy::StallingProxy(std::string upstream) : upstream_(std::move(upstream)) {
    if (upstream_.starts_with("unix:")) upstream_ = upstream_.substr(5);
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(listen_fd_, 16) != 0 || ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("stalling proxy: cannot listen");
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy() {
    const char quit = 'q';
    (void)!::write(wake_[1], &quit, 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string StallingProxy::server() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

void StallingProxy::run() {
    std::vector<Relay> relays;
    const auto drop = [&](std::size_t i) {
        ::close(relays[i].client);
        if (relays[i].upstream >= 0) ::close(relays[i].upstream);
        relays.erase(relays.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_fd_, POLLIN, 0}};
        for (const Relay& r : relays) {
            if (r.upstream < 0) continue;  // never read: the client waits for ever
            fds.push_back({r.client, POLLIN, 0});
            fds.push_back({r.upstream, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents != 0) break;
        if ((fds[1].revents & POLLIN) != 0) {
            const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                if (stall_new_) {
                    relays.push_back({client, -1});
                    ++silent_;
                } else if (const int up = connect_unix(upstream_); up >= 0) {
                    relays.push_back({client, up});
                } else {
                    ::close(client);
                }
            }
        }
        // Walk the relays polled this round (new ones were appended after them).
        std::size_t polled = 2;
        std::vector<std::size_t> ended;
        for (std::size_t i = 0; i < relays.size() && polled < fds.size(); ++i) {
            if (relays[i].upstream < 0) continue;
            const pollfd& from_client = fds[polled++];
            const pollfd& from_upstream = fds[polled++];
            bool alive = true;
            char buf[65536];
            for (const auto& [in, out] : {std::pair{from_client, relays[i].upstream}, std::pair{from_upstream, relays[i].client}}) {
                if (!alive || in.revents == 0) continue;
                const ssize_t n = ::recv(in.fd, buf, sizeof(buf), 0);
                alive = n > 0 && write_all(out, buf, static_cast<std::size_t>(n));
            }
            if (!alive) ended.push_back(i);
        }
        for (auto it = ended.rbegin(); it != ended.rend(); ++it) drop(*it);
    }
    while (!relays.empty()) drop(relays.size() - 1);
}

}  // namespace corvane::testing

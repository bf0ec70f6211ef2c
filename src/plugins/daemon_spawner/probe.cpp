#include "plugins/daemon_spawner/probe.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plugins/daemon_spawner/ipc_token.hpp"
#include "plugins/daemon_spawner/ws_frames.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(Socket&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Socket& operator=(Socket&&) = delete;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Milliseconds left for one operation: its own limit, cut short by the port's deadline.
int wait_budget(milliseconds op_limit, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<milliseconds::rep>(0, std::min(op_limit, left).count()));
}

bool wait_for(int fd, short events, int budget_ms) {
    if (budget_ms <= 0) return false;
    pollfd p{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, budget_ms);
        if (rc < 0 && errno == EINTR) continue;
        return rc > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

Socket connect_loopback(std::uint16_t port, milliseconds timeout, Clock::time_point deadline) {
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s.ok()) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return s;
    if (errno != EINPROGRESS) return {};
    if (!wait_for(s.fd(), POLLOUT, wait_budget(timeout, deadline))) return {};
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return {};
    return s;
}

bool send_all(const Socket& s, std::string_view bytes, milliseconds io, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL: a peer that closed must not end the program with SIGPIPE.
        const auto n = ::send(s.fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_for(s.fd(), POLLOUT, wait_budget(io, deadline))) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Appends what one read gives (at most `chunk` bytes); false on an error, a time-out or the
// end of the stream.
bool read_some(const Socket& s, std::string& buffer, std::size_t chunk, milliseconds io,
               Clock::time_point deadline) {
    char bytes[4096];
    const auto want = std::min(chunk, sizeof bytes);
    for (;;) {
        const auto n = ::recv(s.fd(), bytes, want, 0);
        if (n > 0) {
            buffer.append(bytes, static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!wait_for(s.fd(), POLLIN, wait_budget(io, deadline))) return false;
    }
}

bool full_check(std::uint16_t port, const std::string& token, const ProbeSettings& settings) {
    const auto deadline = Clock::now() + settings.port_deadline;
    Socket s = connect_loopback(port, settings.connect_timeout, deadline);
    if (!s.ok()) return false;
    if (!send_all(s, handshake_request(port), settings.io_timeout, deadline)) return false;

    std::string response;
    while (!handshake_complete(response)) {
        if (!read_some(s, response, 256, settings.io_timeout, deadline)) return false;
    }
    if (!handshake_accepted(response)) return false;
    // What came after the header is the start of the frame stream: a daemon may greet in the
    // same write as its upgrade answer, and TCP may deliver both in one read.
    std::string buffer;
    if (const auto end = response.find("\r\n\r\n"); end != std::string::npos) buffer = response.substr(end + 4);

    if (!send_all(s, masked_text_frame(auth_message(token)), settings.io_timeout, deadline)) return false;

    for (std::size_t examined = 0; examined < settings.frames_examined;) {
        auto frame = decode_frame(buffer, settings.max_frame_bytes);
        if (frame.status == DecodedFrame::Status::TooLarge) return false;
        if (frame.status == DecodedFrame::Status::NeedMore) {
            if (!read_some(s, buffer, 4096, settings.io_timeout, deadline)) return false;
            continue;
        }
        if (announces_app_state(frame)) return true;
        buffer.erase(0, frame.consumed);
        ++examined;
    }
    return false;
}

}  // namespace

DaemonProbe probe_daemon(const ProbeSettings& settings) {
    auto token = settings.read_token ? settings.read_token() : read_ipc_token();
    if (token && !token->empty()) {
        for (const auto port : settings.ports) {
            if (full_check(port, *token, settings)) return {DaemonProbe::Kind::Compatible, port};
        }
    }
    for (const auto port : settings.ports) {
        const auto deadline = Clock::now() + settings.connect_timeout;
        if (connect_loopback(port, settings.connect_timeout, deadline).ok()) return {DaemonProbe::Kind::Occupied, port};
    }
    return {DaemonProbe::Kind::Unreachable, 0};
}

}  // namespace corvane::plugins::daemon_spawner

#include "shell/facilities/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>
#include <algorithm>

#include "common/files.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "shell/app.hpp"

namespace corvane::shell::facilities {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::single_instance";
// A peer has this long for its whole message, from its connection to its close.
constexpr auto kMessageDeadline = std::chrono::seconds(2);
// Peers read at once; more wait in the listen queue until one of these ends (within the deadline).
constexpr std::size_t kMaxPeers = 16;
using Clock = std::chrono::steady_clock;

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const auto& text = path.native();
    if (text.size() >= sizeof addr.sun_path) return fail("socket path too long: {}", text);
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A launch message being received: complete when the peer closes its end.
struct Peer {
    int fd;
    Clock::time_point deadline;
    std::string message;
};

enum class PeerRead { More, Complete, Failed };

// Takes what the peer has sent so far without waiting for more.
PeerRead read_available(Peer& peer) {
    char buf[16384];
    for (;;) {
        const auto n = ::read(peer.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return PeerRead::More;
        if (n < 0) return PeerRead::Failed;
        if (n == 0) return PeerRead::Complete;
        peer.message.append(buf, static_cast<std::size_t>(n));
        if (peer.message.size() > kMaxLaunchMessage) {
            log::warn(kTarget, "dropped a launch message longer than {} bytes", kMaxLaunchMessage);
            return PeerRead::Failed;
        }
    }
}

}  // namespace

Result<InstancePaths> instance_paths(std::string_view identifier) {
    std::filesystem::path dir;
    std::string value;
    if (text::env_utf8("XDG_RUNTIME_DIR", value) && !value.empty() && value.front() == '/') {
        dir = value;
    } else if (text::env_utf8("XDG_CACHE_HOME", value) && !value.empty() && value.front() == '/') {
        dir = std::filesystem::path(value) / identifier;
    } else if (text::env_utf8("HOME", value) && !value.empty()) {
        dir = std::filesystem::path(value) / ".cache" / identifier;
    } else {
        return fail("no folder for the instance lock: neither XDG_RUNTIME_DIR nor HOME is set");
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create {}: {}", dir.string(), ec.message());
    const std::string base(identifier);
    return InstancePaths{dir / (base + ".lock"), dir / (base + ".sock")};
}

std::string encode_launch(const std::vector<std::string>& args, const std::string& cwd) {
    return to_compact(Json{{"args", args}, {"cwd", cwd}});
}

Result<std::pair<std::vector<std::string>, std::string>> decode_launch(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return std::unexpected(parsed.error());
    const Json& v = *parsed;
    if (!v.is_object() || !v.contains("args") || !v["args"].is_array() || !v.contains("cwd") || !v["cwd"].is_string()) {
        return fail("expected {\"args\": [...], \"cwd\": text}");
    }
    std::vector<std::string> args;
    for (const auto& a : v["args"]) {
        if (!a.is_string()) return fail("arguments must be texts");
        args.push_back(a.get<std::string>());
    }
    return std::make_pair(std::move(args), v["cwd"].get<std::string>());
}

SingleInstance::SingleInstance(InstancePaths paths, std::vector<std::string> args, std::string cwd,
                               SecondInstanceCallback callback, std::function<void()> on_later_launch)
    : paths_(std::move(paths)),
      args_(std::move(args)),
      cwd_(std::move(cwd)),
      callback_(std::move(callback)),
      on_later_launch_(std::move(on_later_launch)) {}

SingleInstance::~SingleInstance() { release(); }

Result<void> SingleInstance::init(App& app) {
    auto role = acquire([&app, this](std::vector<std::string> args, std::string cwd) {
        app.post_main([&app, this, args = std::move(args), cwd = std::move(cwd)]() mutable {
            if (callback_) callback_(app, std::move(args), std::move(cwd));
        });
    });
    if (!role) {
        // Told to the user who launched the program: a launch that was not handed over must not
        // end as if it had been.
        std::fprintf(stderr, "corvane-hud: %s\n", role.error().full().c_str());
        return std::unexpected(role.error());
    }
    if (*role == InstanceRole::Later) {
        log::info(kTarget, "another instance is running; handed this launch over");
        if (on_later_launch_) {
            on_later_launch_();
        } else {
            log::flush();
            std::exit(0);
        }
    }
    return {};
}

Result<InstanceRole> SingleInstance::acquire(const std::function<void(std::vector<std::string>, std::string)>& deliver) {
    deliver_ = deliver;
    auto locked = take_lock();
    if (!locked) return std::unexpected(locked.error());
    if (!*locked) {
        if (auto sent = hand_over(); !sent) return std::unexpected(sent.error());
        return InstanceRole::Later;
    }
    if (auto r = listen(); !r) return std::unexpected(r.error());
    return InstanceRole::First;
}

Result<bool> SingleInstance::take_lock() {
    lock_fd_ = ::open(paths_.lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd_ < 0) return fail("cannot open {}: {}", paths_.lock.string(), files::os_error_text(errno));
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lock_fd_);
        lock_fd_ = -1;
        if (err != EWOULDBLOCK) return fail("cannot lock {}: {}", paths_.lock.string(), files::os_error_text(err));
        return false;
    }
    return true;
}

Result<void> SingleInstance::listen() {
    auto addr = socket_address(paths_.socket);
    if (!addr) return std::unexpected(addr.error());
    ::unlink(paths_.socket.c_str());  // left by a first instance that was killed
    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) return fail("socket: {}", files::os_error_text(errno));
    if (::bind(listen_fd_, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 ||
        ::chmod(paths_.socket.c_str(), 0600) != 0 || ::listen(listen_fd_, 8) != 0) {
        return fail("cannot listen on {}: {}", paths_.socket.string(), files::os_error_text(errno));
    }
    if (::pipe2(wake_fd_, O_CLOEXEC) != 0) return fail("pipe: {}", files::os_error_text(errno));
    acceptor_ = std::thread([this, deliver = deliver_] { accept_loop(deliver); });
    return {};
}

Result<void> SingleInstance::take_back() {
    if (lock_fd_ >= 0) return {};
    auto locked = take_lock();
    if (!locked) return std::unexpected(locked.error());
    // A launch in the moment between has become the first instance itself: this one stays
    // without the lock rather than end.
    if (!*locked) return fail("another instance took the lock in the meantime");
    if (auto r = listen(); !r) {
        release();
        return r;
    }
    return {};
}

Result<void> SingleInstance::hand_over() const {
    const auto message = encode_launch(args_, cwd_);
    if (message.size() > kMaxLaunchMessage) {
        return fail("the launch's arguments take {} bytes, more than the {} bytes the running instance takes",
                    message.size(), kMaxLaunchMessage);
    }
    auto addr = socket_address(paths_.socket);
    if (!addr) return std::unexpected(addr.error());
    // The first instance may hold the lock but not listen yet: try for a little while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return fail("socket: {}", files::os_error_text(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0) {
            // A running instance that stopped reading must not hold this launch for ever.
            const timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            const bool ok = write_all(fd, message);
            ::close(fd);
            if (!ok) return fail("the running instance did not take the launch");
            return {};
        }
        const int err = errno;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            return fail("the running instance does not answer on {}: {}", paths_.socket.string(),
                        files::os_error_text(err));
        }
        ::usleep(50'000);
    }
}

void SingleInstance::accept_loop(std::function<void(std::vector<std::string>, std::string)> deliver) {
    // Every peer is read as its bytes come, each against its own deadline, so that one that
    // trickles or says nothing never delays another's hand-over.
    std::vector<Peer> peers;
    std::uint64_t poll_failures = 0;
    const auto drop = [&peers](std::size_t i) {
        ::close(peers[i].fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        const auto now = Clock::now();
        for (std::size_t i = peers.size(); i-- > 0;) {
            if (peers[i].deadline <= now) {
                log::warn(kTarget, "dropped a launch message not complete within {} s", kMessageDeadline.count());
                drop(i);
            }
        }
        std::vector<pollfd> fds;
        fds.push_back({wake_fd_[0], POLLIN, 0});
        // At the peer limit the listen queue waits: every peer here ends within its deadline.
        fds.push_back({listen_fd_, static_cast<short>(peers.size() < kMaxPeers ? POLLIN : 0), 0});
        int timeout = -1;
        for (const auto& p : peers) {
            fds.push_back({p.fd, POLLIN, 0});
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(p.deadline - now).count();
            timeout = timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left));
        }
        const int r = poll_(fds.data(), fds.size(), timeout);
        if (r < 0 && errno != EINTR) {
            // The lock stays held, so later launches keep coming here: listening must go on. A
            // failing poll (out of memory, say) is logged on the first and every 1000th time and
            // tried again shortly, the wake-up still seen within that pause.
            if (++poll_failures == 1 || poll_failures % 1000 == 0) {
                log::warn(kTarget, "waiting for later launches failed ({} times): {}", poll_failures,
                          files::os_error_text(errno));
            }
            pollfd wake{wake_fd_[0], POLLIN, 0};
            if (::poll(&wake, 1, 100) > 0) break;
            continue;
        }
        if (r < 0) continue;
        if (fds[0].revents != 0) break;
        // Peers first (from the back, so that dropping one keeps the others' places), then the
        // new connection.
        for (std::size_t i = peers.size(); i-- > 0;) {
            if (fds[i + 2].revents == 0) continue;
            const auto read = read_available(peers[i]);
            if (read == PeerRead::More) continue;
            if (read == PeerRead::Complete) {
                auto launch = decode_launch(peers[i].message);
                if (launch) {
                    deliver(std::move(launch->first), std::move(launch->second));
                } else {
                    log::warn(kTarget, "ignored a malformed launch message: {:#}", launch.error());
                }
            }
            drop(i);
        }
        if ((fds[1].revents & POLLIN) == 0) continue;
        const int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) continue;
        // The socket's mode keeps others out where the folder allows it; the peer's credentials
        // decide, so that a launch of another user can never drive this instance.
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::geteuid()) {
            log::warn(kTarget, "refused a launch message from user {}", peer.uid);
            ::close(client);
            continue;
        }
        peers.push_back({client, Clock::now() + kMessageDeadline, {}});
    }
    for (auto& p : peers) ::close(p.fd);
}

void SingleInstance::release() {
    if (wake_fd_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(wake_fd_[1], &c, 1);
    }
    if (acceptor_.joinable()) acceptor_.join();
    for (int& fd : wake_fd_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        listen_fd_ = -1;
        ::unlink(paths_.socket.c_str());
    }
    if (lock_fd_ >= 0) {
        ::close(lock_fd_);
        lock_fd_ = -1;
    }
}

}  // namespace corvane::shell::facilities

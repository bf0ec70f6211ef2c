// One-shot messages to the daemon: what reaches the wire, what the stand-in daemon records, and
// the failures the page is told about.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/files.hpp"
#include "platform/child_process.hpp"
#include "plugins/deep_link/daemon_messages.hpp"
#include "raw_peer.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"

namespace corvane::plugins::deep_link {
namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
using namespace std::chrono_literals;
using testing::RawPeer;

Result<void> send(Json message, OneShotSettings s) {
    net::io_context ctx;
    auto f = net::co_spawn(ctx, send_to_daemon(ctx.get_executor(), std::move(message), std::move(s)), net::use_future);
    ctx.run();
    return f.get();
}

OneShotSettings on_port(std::uint16_t port, std::string token = "tok") {
    OneShotSettings s;
    s.port = port;
    s.read_token = [token]() -> Result<std::string> { return token; };
    return s;
}

TEST(OneShot, TheWireCarriesAuthThenTheMessageThenACloseWithoutCode) {
    std::vector<std::pair<int, std::string>> frames;
    {
        RawPeer peer([&frames](int fd) {
            RawPeer::accept_client(fd);
            for (int i = 0; i < 3; ++i) frames.push_back(RawPeer::read_frame(fd));
            RawPeer::write_all(fd, std::string("\x88\x00", 2));
        });
        auto s = on_port(peer.port(), "");
        auto r = send(oauth_callback_message(R"(corvane://auth?code="a\b")"), s);
        ASSERT_TRUE(r) << r.error().message();
    }
    ASSERT_EQ(frames.size(), 3U);
    EXPECT_EQ(frames[0], (std::pair<int, std::string>{1, R"({"token":"","type":"auth"})"}))
        << "an empty token is sent, not refused";
    EXPECT_EQ(frames[1], (std::pair<int, std::string>{1, R"({"type":"auth:oauth-callback","url":"corvane://auth?code=\"a\\b\""})"}));
    EXPECT_EQ(frames[2], (std::pair<int, std::string>{8, ""}));
}

TEST(OneShot, FailuresNameTheStepThatFailed) {
    auto missing = on_port(RawPeer::closed_port());
    missing.read_token = []() -> Result<std::string> { return fail("No such file or directory (os error 2)"); };
    auto r = send(logout_message(), missing);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "IPC token unavailable: No such file or directory (os error 2)");

    r = send(logout_message(), on_port(RawPeer::closed_port()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "Daemon unreachable: Connection refused");

    // Accepts the connection and never upgrades it.
    RawPeer stalled([](int fd) { (void)RawPeer::read_until(fd, "never"); });
    auto s = on_port(stalled.port());
    s.exchange_timeout = 500ms;
    const auto start = std::chrono::steady_clock::now();
    r = send(logout_message(), s);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("Daemon unreachable: ")) << r.error().message();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

// Reads and drops what the client sends until it lets go of the connection, or `limit` passed.
// True when the client closed it.
bool wait_client_gone(int fd, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char sink[512];
        if (::recv(fd, sink, sizeof sink, 0) <= 0) return true;
    }
}

// Once the message is out, a daemon that misbehaves while the connection closes cannot hold the
// command: it answers once the daemon's close or the end of the stream came, or 1 s after the
// close frame, and at once when a frame announces more than a small bound.
TEST(OneShot, ClosingIsBoundedWhateverThePeerSends) {
    struct Case {
        const char* name;
        std::string after_close;  // written once the client's close frame arrived
        bool trickle = false;     // a ping every 100 ms until the client lets go
    };
    const Case cases[] = {
        {"an endless frame announced", std::string("\x81\x7F\x40\x00\x00\x00\x00\x00\x00\x00", 10)},
        {"a close answered but the connection kept open", std::string("\x88\x00", 2)},
        {"a binary frame over the bound", std::string("\x82\x7F\x00\x00\x00\x00\x00\x20\x00\x00", 10) + "xyz"},
        {"pings, and never a close", "", true},
    };
    for (const auto& c : cases) {
        std::atomic<bool> let_go{false};
        std::atomic<bool> close_seen{false};
        {
            RawPeer peer([&](int fd) {
                RawPeer::accept_client(fd);
                for (int i = 0; i < 3; ++i) {
                    if (RawPeer::read_frame(fd).first == 8) close_seen = true;
                }
                RawPeer::write_all(fd, c.after_close);
                if (c.trickle) {
                    for (int i = 0; i < 300 && !let_go; ++i) {
                        RawPeer::write_all(fd, std::string("\x89\x00", 2));
                        pollfd p{fd, POLLIN, 0};
                        if (::poll(&p, 1, 100) > 0) {
                            char b;
                            if (::recv(fd, &b, 1, MSG_PEEK) <= 0) break;
                        }
                    }
                }
                let_go = wait_client_gone(fd, 30s);
            });
            const auto start = std::chrono::steady_clock::now();
            auto r = send(logout_message(), on_port(peer.port()));
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_TRUE(r) << c.name << ": " << (r ? "" : r.error().message());
            // About 1 s at most; generous for a busy machine, far below the peer's 30 s.
            EXPECT_LT(took, 15s) << c.name;
        }
        EXPECT_TRUE(close_seen) << c.name;
        EXPECT_TRUE(let_go) << c.name << ": the client let go of the connection";
    }
}

TEST(OneShot, TheStandInDaemonReceivesAuthThenTheMessage) {
    const corvane::testing::TempDir tmp;
    const fs::path& dir = tmp.path();
    {
        testing::StandIn daemon(dir, dir / "data", "0");
        const auto port = daemon.port();
        ASSERT_NE(port, 0) << daemon.output();
        auto token = files::read_bytes(dir / "data" / "ipc-token");
        ASSERT_TRUE(token);
        EXPECT_EQ(fs::status(dir / "data" / "ipc-token").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        auto s = on_port(port, *token);
        ASSERT_TRUE(send(logout_message(), s));
        auto lines = daemon.record_until([](const std::vector<Json>& l) {
            return std::count_if(l.begin(), l.end(), [](const Json& j) { return j.value("event", "") == "close"; }) >= 1;
        });
        std::vector<std::string> seen;
        for (const auto& l : lines) {
            if (l.value("event", "") == "message") seen.push_back(to_compact(l["message"]));
            if (l.value("event", "") == "close") seen.push_back("close " + std::to_string(l["code"].get<int>()));
        }
        EXPECT_EQ(seen, (std::vector<std::string>{R"({"token":"<redacted>","type":"auth"})", R"({"type":"logout"})",
                                                   "close 1005"}));
        for (const auto& l : lines) EXPECT_EQ(to_compact(l).find(*token), std::string::npos) << "the record never holds the token";
    }
}

}  // namespace
}  // namespace corvane::plugins::deep_link

// One-shot messages to the daemon: what reaches the wire, what the stand-in daemon records, and
// the failures the page is told about.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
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
    s.connect_timeout = 500ms;
    const auto start = std::chrono::steady_clock::now();
    r = send(logout_message(), s);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("Daemon unreachable: ")) << r.error().message();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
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

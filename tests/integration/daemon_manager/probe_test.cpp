// The health probe against peers on ephemeral loopback ports.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

#include "plugins/daemon_spawner/probe.hpp"
#include "raw_peer.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

using testing::RawPeer;
using Kind = DaemonProbe::Kind;
using namespace std::chrono_literals;

const std::string kAppState = R"({"type":"app:state","state":{}})";

ProbeSettings settings_for(std::vector<std::uint16_t> ports, std::string token = "tok") {
    ProbeSettings s;
    s.ports = std::move(ports);
    s.read_token = [token]() -> Result<std::string> { return token; };
    return s;
}

// Waits for the client's close so the script never ends a connection first.
void hold(int fd) { (void)RawPeer::read_until(fd, "\x01\x02never"); }

RawPeer::Script daemon_sending(std::vector<std::string> frames, std::string status = "HTTP/1.1 101 Switching Protocols") {
    return [frames = std::move(frames), status](int fd) {
        if (RawPeer::accept_upgrade(fd, status) != R"({"token":"tok","type":"auth"})") return;
        for (const auto& f : frames) RawPeer::write_all(fd, f);
        hold(fd);
    };
}

TEST(Probe, OutcomesAgainstScriptedPeers) {
    struct Case {
        const char* name;
        RawPeer::Script script;
        Kind kind;
    };
    const std::string binary = std::string("\x82\x02", 2) + "ab";
    Case cases[] = {
        {"compatible", daemon_sending({RawPeer::server_text_frame(kAppState)}), Kind::Compatible},
        {"HTTP/1.0 101 without upgrade headers", daemon_sending({RawPeer::server_text_frame(kAppState)}, "HTTP/1.0 101 OK"),
         Kind::Compatible},
        {"marker in the third frame",
         daemon_sending({binary, RawPeer::server_text_frame("{}"), RawPeer::server_text_frame(kAppState)}), Kind::Compatible},
        {"marker in the fourth frame",
         daemon_sending({binary, binary, RawPeer::server_text_frame("{}"), RawPeer::server_text_frame(kAppState)}),
         Kind::Occupied},
        {"marker with a blank", daemon_sending({RawPeer::server_text_frame(R"({"type": "app:state"})")}), Kind::Occupied},
        {"plain HTTP",
         [](int fd) {
             (void)RawPeer::read_until(fd, "\r\n\r\n");
             RawPeer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
             hold(fd);
         },
         Kind::Occupied},
        {"silent after the upgrade", daemon_sending({}), Kind::Occupied},
        // Bytes after the header are the first frames, however TCP cuts them.
        {"greeting in the same write as the upgrade answer",
         [](int fd) {
             (void)RawPeer::read_until(fd, "\r\n\r\n");
             RawPeer::write_all(fd, "HTTP/1.1 101 Switching Protocols\r\n\r\n" + RawPeer::server_text_frame(kAppState));
             hold(fd);
         },
         Kind::Compatible},
        {"half a greeting with the upgrade answer, the rest after the auth",
         [](int fd) {
             (void)RawPeer::read_until(fd, "\r\n\r\n");
             const auto greeting = RawPeer::server_text_frame(kAppState);
             RawPeer::write_all(fd, "HTTP/1.1 101 Switching Protocols\r\n\r\n" + greeting.substr(0, 5));
             (void)RawPeer::read_client_frame(fd);
             RawPeer::write_all(fd, greeting.substr(5));
             hold(fd);
         },
         Kind::Compatible},
        {"three frames with the upgrade answer, the marker in a fourth",
         [binary](int fd) {
             (void)RawPeer::read_until(fd, "\r\n\r\n");
             RawPeer::write_all(fd, "HTTP/1.1 101 Switching Protocols\r\n\r\n" + binary + binary + binary);
             (void)RawPeer::read_client_frame(fd);
             RawPeer::write_all(fd, RawPeer::server_text_frame(kAppState));
             hold(fd);
         },
         Kind::Occupied},
        {"huge frame announced",
         daemon_sending({std::string("\x81\x7F\x00\x00\x00\x10\x00\x00\x00\x00", 10) + kAppState}), Kind::Occupied},
    };
    for (auto& c : cases) {
        RawPeer peer(c.script);
        const auto r = probe_daemon(settings_for({peer.port()}));
        EXPECT_EQ(r.kind, c.kind) << c.name;
        EXPECT_EQ(r.port, c.kind == Kind::Unreachable ? 0 : peer.port()) << c.name;
    }
}

TEST(Probe, NoTokenMeansNoFullCheck) {
    RawPeer peer(daemon_sending({RawPeer::server_text_frame(kAppState)}));
    EXPECT_EQ(probe_daemon(settings_for({peer.port()}, "")), (DaemonProbe{Kind::Occupied, peer.port()}));
    auto missing = settings_for({peer.port()});
    missing.read_token = []() -> Result<std::string> { return fail("No such file or directory (os error 2)"); };
    EXPECT_EQ(probe_daemon(missing), (DaemonProbe{Kind::Occupied, peer.port()}));
}

TEST(Probe, PortsAreTriedInOrder) {
    RawPeer daemon(daemon_sending({RawPeer::server_text_frame(kAppState)}));
    RawPeer other(daemon_sending({}));
    const auto closed = RawPeer::closed_port();
    EXPECT_EQ(probe_daemon(settings_for({closed, daemon.port()})), (DaemonProbe{Kind::Compatible, daemon.port()}));
    EXPECT_EQ(probe_daemon(settings_for({other.port(), daemon.port()})), (DaemonProbe{Kind::Compatible, daemon.port()}));
    EXPECT_EQ(probe_daemon(settings_for({closed, other.port()})), (DaemonProbe{Kind::Occupied, other.port()}));
    EXPECT_EQ(probe_daemon(settings_for({closed, RawPeer::closed_port()})).kind, Kind::Unreachable);
}

TEST(Probe, APeerThatDripsBytesIsCutOffAtThePortDeadline) {
    std::atomic<bool> done{false};
    // One byte of header every 200 ms: each read succeeds well inside its own time-out.
    RawPeer peer([&done](int fd) {
        (void)RawPeer::read_until(fd, "\r\n\r\n");
        const std::string header = "HTTP/1.1 101 Switching Protocols\r\nX-Pad: " + std::string(4000, 'x');
        for (const char c : header) {
            if (done) break;
            if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(200ms);
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const auto r = probe_daemon(settings_for({peer.port()}));
    const auto took = std::chrono::steady_clock::now() - start;
    done = true;
    EXPECT_EQ(r.kind, Kind::Occupied);
    // Without a deadline it would take 4000 × 200 ms; generous for a busy machine.
    EXPECT_LT(took, 30s);
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

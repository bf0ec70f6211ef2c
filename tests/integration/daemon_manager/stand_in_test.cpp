// The stand-in daemon's scripted modes, as the health probe sees them.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/files.hpp"
#include "common/text.hpp"
#include "plugins/daemon_spawner/probe.hpp"
#include "plugins/daemon_spawner/ws_frames.hpp"
#include "raw_peer.hpp"
#include "stand_in.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {
namespace {

namespace fs = std::filesystem;
using plugins::daemon_spawner::DaemonProbe;
using Kind = DaemonProbe::Kind;

class StandInModes : public ::testing::Test {
protected:
    void SetUp() override {
    }

    DaemonProbe probe(std::uint16_t port, std::optional<std::string> token = std::nullopt) const {
        plugins::daemon_spawner::ProbeSettings s;
        s.ports = {port};
        const auto path = dir_ / "data" / "ipc-token";
        s.read_token = [path, token]() -> Result<std::string> {
            if (token) return *token;
            auto t = files::read_utf8(path);
            if (!t) return t;
            return std::string(text::trim(*t));
        };
        return plugins::daemon_spawner::probe_daemon(s);
    }

    TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

TEST_F(StandInModes, EachModeGivesItsProbeOutcome) {
    struct Case {
        const char* mode;
        Kind kind;
    };
    const Case cases[] = {
        {"normal", Kind::Compatible},   {"occupied", Kind::Occupied},    {"silent", Kind::Occupied},
        {"garbage", Kind::Occupied},    {"late-marker", Kind::Occupied},
    };
    for (const auto& c : cases) {
        fs::create_directories(dir_ / c.mode);
        StandIn daemon(dir_ / c.mode, dir_ / "data", "0", {{"CORVANE_DEV_DAEMON_MODE", c.mode}});
        const auto port = daemon.port();
        ASSERT_NE(port, 0) << c.mode << ": " << daemon.output();
        EXPECT_EQ(probe(port), (DaemonProbe{c.kind, port})) << c.mode;
    }
}

TEST_F(StandInModes, AWrongOrMissingTokenIsClosedWith4401) {
    StandIn daemon(dir_, dir_ / "data", "0");
    const auto port = daemon.port();
    ASSERT_NE(port, 0) << daemon.output();
    for (const std::string& first : {plugins::daemon_spawner::auth_message("not-the-token"), std::string(R"({"type":"logout"})")}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        RawPeer::write_all(fd, plugins::daemon_spawner::handshake_request(port));
        ASSERT_TRUE(RawPeer::read_until(fd, "\r\n\r\n").starts_with("HTTP/1.1 101"));
        RawPeer::write_all(fd, plugins::daemon_spawner::masked_text_frame(first));
        const auto [opcode, payload] = RawPeer::read_frame(fd);
        ::close(fd);
        EXPECT_EQ(opcode, 8) << first;
        ASSERT_GE(payload.size(), 2U) << first;
        EXPECT_EQ((static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1]), 4401) << first;
    }
}

TEST_F(StandInModes, ExitRequireSqlcipherAndListenDelay) {
    {
        StandIn gone(dir_, dir_ / "data", "0", {{"CORVANE_DEV_DAEMON_MODE", "exit"}});
        EXPECT_TRUE(eventually([&] { return gone.output().contains("exiting at once"); })) << gone.output();
    }
    {
        fs::create_directories(dir_ / "no-lib");
        StandIn refuses(dir_ / "no-lib", dir_ / "data", "0", {{"CORVANE_DEV_DAEMON_MODE", "require-sqlcipher"}});
        EXPECT_TRUE(eventually([&] { return refuses.output().contains("refusing"); })) << refuses.output();
    }
    fs::create_directories(dir_ / "lib");
    std::ofstream(dir_ / "lib" / "libsqlcipher.so") << "";
    StandIn starts(dir_ / "lib", dir_ / "data", "0",
                   {{"CORVANE_DEV_DAEMON_MODE", "require-sqlcipher"},
                    {"CORVANE_SQLCIPHER_DYLIB", (dir_ / "lib" / "libsqlcipher.so").string()},
                    {"CORVANE_DEV_DAEMON_LISTEN_DELAY_MS", "300"}});
    const auto port = starts.port();
    ASSERT_NE(port, 0) << starts.output();
    EXPECT_EQ(probe(port).kind, Kind::Compatible);
}

}  // namespace
}  // namespace corvane::testing

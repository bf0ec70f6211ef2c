#pragma once
// Asks the loopback ports whether a daemon that speaks our protocol answers there, whether a
// port is merely taken by something else, or whether nothing listens at all.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

inline constexpr std::uint16_t PRIMARY_PORT = 8769;
inline constexpr std::uint16_t FALLBACK_PORT = 8779;

struct DaemonProbe {
    enum class Kind { Compatible, Occupied, Unreachable };
    Kind kind = Kind::Unreachable;
    std::uint16_t port = 0;  // without meaning for Unreachable
    friend bool operator==(const DaemonProbe&, const DaemonProbe&) = default;
};

struct ProbeSettings {
    std::vector<std::uint16_t> ports = {PRIMARY_PORT, FALLBACK_PORT};
    std::function<Result<std::string>()> read_token;  // read_ipc_token when empty
    std::chrono::milliseconds connect_timeout{500};
    std::chrono::milliseconds io_timeout{500};  // each single read or write
    // The whole check of one port, so that a peer sending a byte just before every time-out
    // cannot hold the caller.
    std::chrono::milliseconds port_deadline{2000};
    std::uint64_t max_frame_bytes = 16 * 1024 * 1024;
    std::size_t frames_examined = 3;
};

// Blocks until it has an answer; never fails and logs nothing.
[[nodiscard]] DaemonProbe probe_daemon(const ProbeSettings& settings = {});

}  // namespace corvane::plugins::daemon_spawner

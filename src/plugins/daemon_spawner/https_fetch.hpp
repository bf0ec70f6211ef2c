#pragma once
// Downloads for installation repair and updates: HTTPS with certificates always checked (plain
// HTTP only from loopback, where the build allows it: common/download_url.hpp), time-outs on
// connecting and on a stalled transfer, and a cap on the size.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

struct FetchLimits {
    std::chrono::seconds connect_timeout{15};
    // A transfer slower than 1 byte per second for this long is given up.
    std::chrono::seconds stall_timeout{30};
    std::size_t max_bytes = 1024 * 1024;
    // Trust roots other than the system's (tests); none: the system's.
    std::optional<std::filesystem::path> ca_file;
    // Plain HTTP from a loopback address is fetched too (development and test builds only; see
    // program_repair_settings). Redirects are followed to HTTPS only, and not at all from
    // such a plain fetch.
    bool loopback_http = false;
};

[[nodiscard]] inline FetchLimits limits_of(std::size_t max_bytes) {
    FetchLimits l;
    l.max_bytes = max_bytes;
    return l;
}

struct FetchedText {
    long status = 0;
    std::string body;
};

// Initialises the HTTP client and its TLS library, once. Called before the first thread that
// fetches is started: the TLS library's exit handler is registered here, so it runs after such
// a thread (a static pool's) is joined at exit, and each thread's own TLS state is freed with
// the thread instead of being left behind.
void init_https_fetch();

// Ends every transfer under way (within about a second) and refuses new ones, for the rest of
// the process: the exit calls it so that no download outlives the program.
void cancel_transfers();

[[nodiscard]] Result<FetchedText> fetch_text(const std::string& url, const FetchLimits& limits);

// Streams the body into `dest` (created 0600, replaced); fails on any status but 200.
[[nodiscard]] Result<void> fetch_to_file(const std::string& url, const std::filesystem::path& dest,
                                         const FetchLimits& limits);

}  // namespace corvane::plugins::daemon_spawner

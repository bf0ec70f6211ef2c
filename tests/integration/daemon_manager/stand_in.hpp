#pragma once
// The stand-in daemon (dev/daemon) run by a test, with its output and its record in a folder of
// the test's own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "platform/child_process.hpp"

namespace corvane::testing {

class StandIn {
public:
    // `env` is added to this process's environment (CORVANE_DATA_DIR is `data_dir`).
    StandIn(const std::filesystem::path& dir, const std::filesystem::path& data_dir, const std::string& ports,
            const std::map<std::string, std::string>& env = {});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The port of its "listening on" line; 0 when it did not come up.
    [[nodiscard]] std::uint16_t port();
    // Its record once `done` holds for it (or the bound passed).
    [[nodiscard]] std::vector<Json> record_until(const std::function<bool(const std::vector<Json>&)>& done);
    [[nodiscard]] std::string output() const;

private:
    std::filesystem::path dir_;
    std::optional<platform::ChildProcess> child_;
};

// Connections in a record that the stand-in accepted (it answered their first message with the
// session state) and that are still open: a page that loaded again has left its first one behind.
[[nodiscard]] std::set<int> accepted_connections(const std::vector<Json>& record);

// Waits (bounded, generously) until `cond` holds.
bool eventually(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace corvane::testing

#pragma once
// The cloud stand-in (dev/cloud) on a port of its own, driven through its test controls
// ("/__dev/...") over plain HTTP on loopback.

#include <filesystem>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "process.hpp"

namespace corvane::testing {

class CloudStandIn {
public:
    // `main_js` is the stand-in's built entry (dev/cloud/dist/main.js); its output goes to
    // `dir`/cloud.log. Waits (bounded, generously) until it says on which port it listens.
    CloudStandIn(const std::string& main_js, const std::filesystem::path& dir, const std::vector<std::string>& args = {});

    [[nodiscard]] bool up() const { return !port_.empty(); }
    [[nodiscard]] const std::string& port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(const std::string& path) const { return "http://127.0.0.1:" + port_ + path; }
    [[nodiscard]] std::string log() const;

    // A control call: `method` on "/__dev/<path>" with a JSON body (none when null). The answer
    // parsed, or null when there was none (a 204) or the call failed.
    Json control(const std::string& method, const std::string& path, const Json& body = nullptr) const;

private:
    std::filesystem::path log_;
    Child child_;
    std::string port_;
};

}  // namespace corvane::testing

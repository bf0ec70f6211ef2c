#pragma once
// Both stand-ins as `scripts/run` starts them for a signed-in user: the cloud on the build's
// origin, accepting the tokens the daemon hands the windows through the data directory they
// share, and the daemon on its first port (8769), signed in.

#include <cstdint>
#include <filesystem>
#include <map>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "process.hpp"
#include "stand_in.hpp"

namespace corvane::e2e {

// The port of an origin such as "http://127.0.0.1:8791"; none when it names no port.
[[nodiscard]] std::optional<std::string> origin_port(const std::string& origin);

// A file's bytes; empty when it does not exist.
[[nodiscard]] std::string file_text(const std::filesystem::path& file);

class SignedInStandIns {
public:
    // Logs and state go under `dir`; `cloud_args` are added to the cloud's command line,
    // `daemon_env` to the daemon's environment.
    SignedInStandIns(const std::filesystem::path& dir, const std::vector<std::string>& env, const std::string& port,
                     const std::string& user, const std::vector<std::string>& cloud_args = {},
                     const std::map<std::string, std::string>& daemon_env = {});

    // Null once the daemon answers on its port and the cloud is listening; else what is missing.
    [[nodiscard]] std::optional<std::string> not_ready();
    // Both logs, for a failure's message.
    [[nodiscard]] std::string context() const;
    [[nodiscard]] const std::filesystem::path& data_dir() const { return data_dir_; }
    void stop_cloud() { cloud_.stop(); }
    [[nodiscard]] testing::StandIn& daemon() { return daemon_; }
    // The daemon's record of frames (one object per frame in or out) once `done` holds for it,
    // or the bound passed.
    [[nodiscard]] std::vector<Json> daemon_record_until(const std::function<bool(const std::vector<Json>&)>& done) {
        return daemon_.record_until(done);
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path data_dir_;
    testing::Child cloud_;
    testing::StandIn daemon_;
};

}  // namespace corvane::e2e

#pragma once
// Self-update: registered with the configuration's manifest endpoint and public key, both
// checked when it is registered (an https endpoint, or plain http from loopback where the build
// allows it: common/download_url.hpp; a minisign public key). The page may
//   check -> {"version", "currentVersion", "body"} or null when nothing newer is offered,
//   download (the release found by the last check; its signature checked), install (that
//   download), download_and_install;
// each runs off the main thread, one at a time. Restarting into the new version is the page's.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of a minisign public-key file (comment line, key line)
};

// Reads and checks {"endpoints": [https URL, ...], "pubkey": text}; with `loopback_http`, a plain
// http endpoint on a loopback address is accepted too.
[[nodiscard]] Result<UpdaterSettings> read_updater_settings(const Json& settings, bool loopback_http = false);

struct UpdateRelease {
    std::string version;
    std::string notes;
};

// Where updates come from. Every call may block on the network; thread-safe.
class UpdateSource {
public:
    virtual ~UpdateSource() = default;
    [[nodiscard]] virtual Result<std::optional<UpdateRelease>> check() = 0;
    [[nodiscard]] virtual Result<void> download() = 0;
    [[nodiscard]] virtual Result<void> install() = 0;
};

// Makes the source once the settings have been checked.
using UpdateSourceFactory = std::function<std::shared_ptr<UpdateSource>(const UpdaterSettings&)>;

class UpdaterFacility final : public Facility {
public:
    UpdaterFacility(Json settings, UpdateSourceFactory make_source, bool loopback_http = false)
        : raw_(std::move(settings)), make_source_(std::move(make_source)), loopback_http_(loopback_http) {}
    [[nodiscard]] std::string_view name() const override { return "updater"; }
    Result<void> init(App&) override;
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
    [[nodiscard]] const UpdaterSettings& settings() const { return settings_; }

private:
    Json raw_;
    UpdateSourceFactory make_source_;
    bool loopback_http_ = false;
    UpdaterSettings settings_;
    std::shared_ptr<UpdateSource> source_;
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace corvane::shell::facilities

#pragma once
// Self-update: registered with the configuration's manifest endpoint and public key, both
// checked when it is registered (an https endpoint; a minisign public key). Checking and
// installing belong to installation repair, which drives the updater from the daemon manager.

#include <string>
#include <vector>

#include "common/json.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of a minisign public-key file (comment line, key line)
};

// Reads and checks {"endpoints": [https URL, ...], "pubkey": text}.
[[nodiscard]] Result<UpdaterSettings> read_updater_settings(const Json& settings);

class UpdaterFacility final : public Facility {
public:
    explicit UpdaterFacility(Json settings) : raw_(std::move(settings)) {}
    [[nodiscard]] std::string_view name() const override { return "updater"; }
    Result<void> init(App&) override;
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
    [[nodiscard]] const UpdaterSettings& settings() const { return settings_; }

private:
    Json raw_;
    UpdaterSettings settings_;
};

}  // namespace corvane::shell::facilities

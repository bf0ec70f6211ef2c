#pragma once
// Installation repair: reinstall the program from the package the update endpoint offers now,
// whatever its version (a reinstall or a downgrade is taken as readily as an upgrade).

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/error.hpp"
#include "plugins/daemon_spawner/https_fetch.hpp"
#include "plugins/daemon_spawner/update_manifest.hpp"

namespace corvane::plugins::daemon_spawner {

struct RepairSettings {
    std::string manifest_url;
    std::string public_key;  // base64 of the minisign public-key file
    std::filesystem::path install_dir;
    FetchLimits manifest_limits = limits_of(1024 * 1024);
    FetchLimits package_limits = limits_of(512ULL * 1024 * 1024);
};

inline constexpr std::string_view kNoRepairPackage = "No update package available to repair from.";

// Whether this build fetches updates over plain HTTP from loopback (never a release build).
#ifndef CORVANE_LOOPBACK_HTTP_UPDATES
#define CORVANE_LOOPBACK_HTTP_UPDATES 0
#endif
inline constexpr bool kLoopbackHttpUpdates = CORVANE_LOOPBACK_HTTP_UPDATES != 0;

// The endpoint and key of the configuration, and the folder that holds this program's file (an
// installation only when marked as one: installation.hpp); plain HTTP from loopback as the build
// allows (kLoopbackHttpUpdates).
[[nodiscard]] Result<RepairSettings> program_repair_settings(const std::string& manifest_url,
                                                             const std::string& public_key);

// Refuses a folder that is no installation of the program's own before anything is fetched;
// checks, downloads to a private temporary file, verifies the signature before anything of the
// installation is touched, installs, and only then resets the failed-start count. One repair at
// a time; the error's message is the text the page shows.
[[nodiscard]] Result<void> repair_installation(const RepairSettings& settings);

// Updates the user asks for: only a release newer than the running one is offered, and it is
// installed the way a repair installs (signature checked on the downloaded file before anything
// of the installation changes). Each call blocks; one runs at a time.
class SignedUpdates {
public:
    SignedUpdates(RepairSettings settings, std::string running_version);
    ~SignedUpdates();

    // The newer release the endpoint offers, or none.
    [[nodiscard]] Result<std::optional<UpdateOffer>> check();
    // Downloads the release found by the last check and verifies it; kept for `install`.
    [[nodiscard]] Result<void> download();
    // Installs the verified download.
    [[nodiscard]] Result<void> install();

private:
    struct Download;
    RepairSettings settings_;
    std::string running_;
    std::mutex mu_;
    std::optional<UpdateOffer> offer_;
    std::unique_ptr<Download> download_;
};

}  // namespace corvane::plugins::daemon_spawner

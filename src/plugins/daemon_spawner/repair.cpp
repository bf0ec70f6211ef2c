#include "plugins/daemon_spawner/repair.hpp"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "common/files.hpp"
#include "plugins/daemon_spawner/daemon_binary.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "plugins/daemon_spawner/installation.hpp"
#include "plugins/daemon_spawner/minisign.hpp"
#include "plugins/daemon_spawner/package_install.hpp"
#include "plugins/daemon_spawner/update_manifest.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

std::atomic<bool> g_repairing{false};

class RepairTurn {
public:
    RepairTurn() : held_(!g_repairing.exchange(true)) {}
    ~RepairTurn() {
        if (held_) g_repairing.store(false);
    }
    RepairTurn(const RepairTurn&) = delete;
    RepairTurn& operator=(const RepairTurn&) = delete;
    [[nodiscard]] bool held() const { return held_; }

private:
    bool held_;
};

// A private folder for the download, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "corvane-repair-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

Result<RepairSettings> program_repair_settings(const std::string& manifest_url, const std::string& public_key) {
    const auto exe = running_exe_dir();
    if (!exe) return fail("cannot find the program's installation folder");
    RepairSettings s;
    s.manifest_url = manifest_url;
    s.public_key = public_key;
    s.install_dir = *exe;
    // Development and test builds fetch from the stand-in update service on loopback.
    s.manifest_limits.loopback_http = kLoopbackHttpUpdates;
    s.package_limits.loopback_http = kLoopbackHttpUpdates;
    return s;
}

namespace {

Result<std::optional<UpdateOffer>> fetch_offer(const RepairSettings& settings) {
    auto manifest = fetch_text(settings.manifest_url, settings.manifest_limits);
    if (!manifest) return std::unexpected(manifest.error());
    if (manifest->status == 204 || manifest->status == 404) return std::optional<UpdateOffer>{};
    if (manifest->status != 200) return fail("the update endpoint answered HTTP {}", manifest->status);
    return parse_update_manifest(manifest->body);
}

// Downloads `offer` into `tmp` and checks its signature: what comes back may be installed.
Result<fs::path> download_verified(const RepairSettings& settings, const UpdateOffer& offer, const TempDir& tmp) {
    auto key = parse_minisign_key(settings.public_key);
    if (!key) return std::unexpected(key.error());
    if (tmp.path().empty()) return fail("cannot create a folder for the download");
    const auto package = tmp.path() / "package.tar.gz";
    auto fetched = fetch_to_file(offer.url, package, settings.package_limits);
    if (!fetched) return std::unexpected(fetched.error());
    auto verified = verify_minisign_file(*key, offer.signature, package.string());
    if (!verified) return std::unexpected(verified.error());
    return package;
}


}  // namespace

Result<void> repair_installation(const RepairSettings& settings) {
    RepairTurn turn;
    if (!turn.held()) return fail("A repair is already running.");
    // Refused before anything is fetched.
    if (auto r = check_replaceable(settings.install_dir); !r) return r;
    if (auto key = parse_minisign_key(settings.public_key); !key) return std::unexpected(key.error());

    auto offer = fetch_offer(settings);
    if (!offer) return std::unexpected(offer.error());
    if (!*offer) return fail(std::string(kNoRepairPackage));

    TempDir tmp;
    auto package = download_verified(settings, **offer, tmp);
    if (!package) return std::unexpected(package.error());
    auto installed = install_package(*package, settings.install_dir);
    if (!installed) return installed;
    write_daemon_health(0);
    return {};
}

struct SignedUpdates::Download {
    TempDir tmp;
    fs::path package;
    std::string version;
};

SignedUpdates::SignedUpdates(RepairSettings settings, std::string running_version)
    : settings_(std::move(settings)), running_(std::move(running_version)) {}

SignedUpdates::~SignedUpdates() = default;

Result<std::optional<UpdateOffer>> SignedUpdates::check() {
    auto found = [&]() -> Result<std::optional<UpdateOffer>> {
        auto offer = fetch_offer(settings_);
        if (!offer || !*offer) return offer;
        auto is_newer = version_is_newer((*offer)->version, running_);
        if (!is_newer) return std::unexpected(is_newer.error());
        if (!*is_newer) return std::optional<UpdateOffer>{};
        return offer;
    }();
    // Whatever a check ends with is what the endpoint offers now: a failed or empty one leaves
    // nothing to download, and a download of another release than the one found is dropped.
    std::lock_guard lock(mu_);
    offer_ = found ? *found : std::nullopt;
    if (download_ && (!offer_ || offer_->version != download_->version)) download_.reset();
    return found;
}

Result<void> SignedUpdates::download() {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(mu_);
        offer = offer_;
    }
    if (!offer) return fail("no update was found to download; check for one first");
    // An update that could not be installed here is not fetched.
    if (auto r = check_replaceable(settings_.install_dir); !r) return r;
    auto d = std::make_unique<Download>();
    auto package = download_verified(settings_, *offer, d->tmp);
    if (!package) return std::unexpected(package.error());
    d->package = std::move(*package);
    d->version = offer->version;
    std::lock_guard lock(mu_);
    download_ = std::move(d);
    return {};
}

Result<void> SignedUpdates::install() {
    std::unique_ptr<Download> d;
    {
        std::lock_guard lock(mu_);
        d = std::move(download_);
    }
    if (!d) return fail("no verified update has been downloaded");
    // The same turn as a repair: two installs never swap the installation at once.
    RepairTurn turn;
    if (!turn.held()) return fail("A repair or an update is already being installed.");
    return install_package(d->package, settings_.install_dir);
}

}  // namespace corvane::plugins::daemon_spawner

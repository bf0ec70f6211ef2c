#include "plugins/daemon_spawner/repair.hpp"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "common/files.hpp"
#include "plugins/daemon_spawner/daemon_binary.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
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
    return s;
}

Result<void> repair_installation(const RepairSettings& settings) {
    RepairTurn turn;
    if (!turn.held()) return fail("A repair is already running.");
    if (managed_by_package_manager(settings.install_dir)) {
        return fail("This installation belongs to the system's package manager; reinstall it with the package manager.");
    }
    auto key = parse_minisign_key(settings.public_key);
    if (!key) return std::unexpected(key.error());

    auto manifest = fetch_text(settings.manifest_url, settings.manifest_limits);
    if (!manifest) return std::unexpected(manifest.error());
    if (manifest->status == 204 || manifest->status == 404) return fail(std::string(kNoRepairPackage));
    if (manifest->status != 200) return fail("the update endpoint answered HTTP {}", manifest->status);
    auto offer = parse_update_manifest(manifest->body);
    if (!offer) return std::unexpected(offer.error());
    if (!*offer) return fail(std::string(kNoRepairPackage));

    TempDir tmp;
    if (tmp.path().empty()) return fail("cannot create a folder for the download");
    const auto package = tmp.path() / "package.tar.gz";
    auto fetched = fetch_to_file((*offer)->url, package, settings.package_limits);
    if (!fetched) return fetched;
    auto verified = verify_minisign_file(*key, (*offer)->signature, package.string());
    if (!verified) return verified;
    auto installed = install_package(package, settings.install_dir);
    if (!installed) return installed;
    write_daemon_health(0);
    return {};
}

}  // namespace corvane::plugins::daemon_spawner

// Installation repair against a loopback HTTPS update endpoint: packages signed with a key of
// the test's own, installed only when the signature holds.
#include <gtest/gtest.h>
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "build_binary.hpp"
#include "cloud_stand_in.hpp"
#include "common/files.hpp"
#include "common/json.hpp"
#include "config/build_settings.hpp"
#include "env_scope.hpp"
#include "headless_driver.hpp"
#include "https_server.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "plugins/daemon_spawner/installation.hpp"
#include "plugins/daemon_spawner/package_install.hpp"
#include "plugins/daemon_spawner/repair.hpp"
#include "temp_dir.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;

std::string b64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);
    return out;
}

// The signer's side of minisign, for making test packages.
struct Signer {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    std::string key_id;

    explicit Signer(std::string id = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)) : key_id(std::move(id)) {
        if (sodium_init() < 0) std::abort();
        crypto_sign_keypair(pk, sk);
    }
    [[nodiscard]] std::string public_key_setting() const {
        const std::string raw = "Ed" + key_id + std::string(reinterpret_cast<const char*>(pk), sizeof pk);
        return b64("untrusted comment: minisign public key: test\n" + b64(raw) + "\n");
    }
    [[nodiscard]] std::string sign(const std::string& message) const {
        unsigned char digest[crypto_generichash_BYTES_MAX];
        crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(message.data()), message.size(), nullptr, 0);
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, digest, sizeof digest, sk);
        const std::string sig_bytes(reinterpret_cast<const char*>(sig), sizeof sig);
        const std::string trusted = "timestamp:1700000000\tfile:corvane-hud.tar.gz";
        const std::string global_msg = sig_bytes + trusted;
        unsigned char global[crypto_sign_BYTES];
        crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_msg.data()), global_msg.size(), sk);
        return "untrusted comment: signature from minisign secret key\n" + b64("ED" + key_id + sig_bytes) +
               "\ntrusted comment: " + trusted + "\n" + b64(std::string(reinterpret_cast<const char*>(global), sizeof global)) +
               "\n";
    }
};

const std::string kMarker(kInstallationMarker);
const std::string kMarkerText(kInstallationMarkerText);

// A package: the files given, and the marker every package of the program carries unless told
// otherwise.
std::string tar_gz(std::vector<std::pair<std::string, std::string>> files, bool marked = true) {
    if (marked) files.emplace_back(kMarker, kMarkerText);
    std::string out;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](archive*, void* user, const void* buf, std::size_t n) -> la_ssize_t {
            static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& [name, body] : files) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0755);
        archive_write_header(a, e);
        archive_write_data(a, body.data(), body.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// One archive entry of any type, for packages that try to leave their folder.
struct TarEntry {
    std::string name;
    mode_t type = AE_IFREG;
    std::string link;  // a symbolic link's target, or a hard link's
    std::string body;
};

TarEntry file(std::string name, std::string body = "x") { return {std::move(name), AE_IFREG, "", std::move(body)}; }
TarEntry folder(std::string name) { return {std::move(name), AE_IFDIR, "", ""}; }
TarEntry link(std::string name, std::string target) { return {std::move(name), AE_IFLNK, std::move(target), ""}; }
TarEntry hard_link(std::string name, std::string target) { return {std::move(name), AE_IFREG, std::move(target), ""}; }
TarEntry node(std::string name, mode_t type) { return {std::move(name), type, "", ""}; }
TarEntry marker() { return file(kMarker, kMarkerText); }

std::string tar_gz_entries(const std::vector<TarEntry>& entries) {
    std::string out;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    archive_write_open(
        a, &out, nullptr,
        [](archive*, void* user, const void* buf, std::size_t n) -> la_ssize_t {
            static_cast<std::string*>(user)->append(static_cast<const char*>(buf), n);
            return static_cast<la_ssize_t>(n);
        },
        nullptr);
    for (const auto& entry : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, entry.name.c_str());
        archive_entry_set_filetype(e, entry.type);
        archive_entry_set_perm(e, entry.type == AE_IFDIR ? 0755 : 0644);
        if (entry.type == AE_IFLNK) {
            archive_entry_set_symlink(e, entry.link.c_str());
        } else if (entry.type == AE_IFREG && !entry.link.empty()) {
            archive_entry_set_hardlink(e, entry.link.c_str());
        } else if (entry.type == AE_IFCHR) {
            archive_entry_set_rdev(e, makedev(1, 3));
        }
        if (entry.type == AE_IFREG && entry.link.empty()) archive_entry_set_size(e, static_cast<la_int64_t>(entry.body.size()));
        archive_write_header(a, e);
        if (!entry.body.empty()) archive_write_data(a, entry.body.data(), entry.body.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
    return to_compact(Json{{"version", version},
                           {"platforms", Json{{"linux-x86_64", Json{{"url", url}, {"signature", b64(signature)}}}}}});
}

// An installation of the old program: its file and the marker.
void make_installation(const fs::path& dir) {
    fs::create_directories(dir);
    std::ofstream(dir / "corvane-hud") << "old program";
    std::ofstream(dir / kMarker) << kMarkerText;
}

class Repair : public ::testing::Test {
protected:
    void SetUp() override {
        install_ = dir_ / "opt" / "corvane-hud";
        env_.set("CORVANE_DATA_DIR", (dir_ / "data").string());
        make_installation(install_);
        write_daemon_health(2);
    }

    RepairSettings settings(const testing::HttpsServer& server, const std::string& key) const {
        RepairSettings s;
        s.manifest_url = server.url("/desktop/latest.json");
        s.public_key = key;
        s.install_dir = install_;
        s.manifest_limits.ca_file = FIXTURES_DIR "/loopback.pem";
        s.package_limits.ca_file = FIXTURES_DIR "/loopback.pem";
        return s;
    }

    [[nodiscard]] std::string installed() const { return files::read_bytes(install_ / "corvane-hud").value_or("<none>"); }

    corvane::testing::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    corvane::testing::EnvScope env_;
    fs::path install_;
    Signer signer_;
};

TEST_F(Repair, AnOlderSignedPackageIsInstalledAndTheCountReset) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "new program"}, {"resources/daemon-runtime.env", "A=1\n"}});
    server.serve("/pkg.tar.gz", package);
    server.serve("/desktop/latest.json", manifest("0.0.1", server.url("/pkg.tar.gz"), signer_.sign(package)));
    auto r = repair_installation(settings(server, signer_.public_key_setting()));
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(installed(), "new program");
    EXPECT_EQ(files::read_bytes(install_ / "resources" / "daemon-runtime.env").value_or(""), "A=1\n");
    EXPECT_EQ(read_daemon_health(), 0U);
    // Only the new tree is left: nothing of the staging or the old tree beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(install_.parent_path()), fs::directory_iterator()), 1);
}

// An update or a repair replaces the installation folder whole: only one that a package marked as
// the program's own, so that no file of anything else (a build folder, a folder of programs) goes
// with it. Refused folders are refused before anything is fetched.
TEST_F(Repair, OnlyAFolderMarkedAsAnInstallationIsReplacedAndNothingBesideIt) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "new program"}});
    server.serve("/pkg.tar.gz", package);
    server.serve("/desktop/latest.json", manifest("0.2.1", server.url("/pkg.tar.gz"), signer_.sign(package)));
    std::ofstream(install_.parent_path() / "neighbour.txt") << "not the program's";

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;  // the folder the program runs from
        bool replaced;
    };
    const Case cases[] = {
        {"an installation", [](const fs::path&) {}, true},
        {"a folder without the marker", [](const fs::path& d) { fs::remove(d / kMarker); }, false},
        {"a marker naming another program",
         [](const fs::path& d) { std::ofstream(d / kMarker) << "another-program\n"; }, false},
        {"a marker that is a folder",
         [](const fs::path& d) {
             fs::remove(d / kMarker);
             fs::create_directory(d / kMarker);
         },
         false},
        {"a marker that is a link to one elsewhere",
         [this](const fs::path& d) {
             std::ofstream(dir_ / "elsewhere") << kMarkerText;
             fs::remove(d / kMarker);
             fs::create_symlink(dir_ / "elsewhere", d / kMarker);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(install_);
        make_installation(install_);
        std::ofstream(install_ / "own-file") << "old";
        c.make(install_);
        const auto fetched_before = server.requested().size();
        auto s = settings(server, signer_.public_key_setting());
        auto r = repair_installation(s);
        EXPECT_EQ(r.has_value(), c.replaced) << (r ? std::string("replaced") : r.error().message());
        if (c.replaced) {
            EXPECT_EQ(installed(), "new program");
            EXPECT_FALSE(fs::exists(install_ / "own-file")) << "the old installation goes whole";
            EXPECT_TRUE(is_installation(install_)) << "the package marks its folder again";
        } else {
            EXPECT_EQ(r.error().message(),
                      "This copy of the program does not run from an installation folder of its own (" + install_.string() +
                          " holds no corvane-hud.installation), so it is neither updated nor repaired here; install it "
                          "from a package.");
            EXPECT_EQ(installed(), "old program");
            EXPECT_EQ(files::read_bytes(install_ / "own-file").value_or(""), "old");
            EXPECT_EQ(server.requested().size(), fetched_before) << "nothing fetched for a folder that is refused";
            // An update is refused the same way, before its download.
            SignedUpdates updates(s, "0.2.0-64");
            ASSERT_TRUE(updates.check().value().has_value());
            EXPECT_EQ(updates.download().error().message(), r.error().message());
            EXPECT_EQ(installed(), "old program");
        }
        EXPECT_EQ(files::read_bytes(install_.parent_path() / "neighbour.txt").value_or(""), "not the program's");
    }

    // A package that is no installation is not put in place: the folder would be one no more.
    const auto unmarked = tar_gz({{"corvane-hud", "unmarked program"}}, false);
    server.serve("/pkg.tar.gz", unmarked);
    server.serve("/desktop/latest.json", manifest("0.2.2", server.url("/pkg.tar.gz"), signer_.sign(unmarked)));
    fs::remove_all(install_);
    make_installation(install_);
    auto r = repair_installation(settings(server, signer_.public_key_setting()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the package is no installation of the program: it holds no corvane-hud.installation");
    EXPECT_EQ(installed(), "old program");
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(install_.parent_path())) beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"corvane-hud", "neighbour.txt"})) << "no staging folder left";
}

TEST_F(Repair, NothingIsInstalledWithoutAValidSignature) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "tampered program"}});
    const Signer other;  // same key id, other key: the signature itself must fail
    struct Case {
        const char* name;
        std::string signature;
        std::string error;
    };
    const Case cases[] = {
        {"signed with another key", other.sign(package), "the package signature does not match the configured public key"},
        {"signed by another key id", Signer("otherkey").sign(package), "the package was signed with another key"},
        {"signature of other bytes", signer_.sign(package + "x"), "the package signature does not match the configured public key"},
        {"not a signature", "hello", "malformed package signature"},
    };
    for (const auto& c : cases) {
        server.serve("/pkg.tar.gz", package);
        server.serve("/desktop/latest.json", manifest("0.2.0", server.url("/pkg.tar.gz"), c.signature));
        auto r = repair_installation(settings(server, signer_.public_key_setting()));
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().message(), c.error) << c.name;
        EXPECT_EQ(installed(), "old program") << c.name;
        EXPECT_EQ(read_daemon_health(), 2U) << c.name;
    }
}

TEST_F(Repair, AnArchiveLeadingOutOfTheTreeIsRefusedWhole) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "new program"}, {"../escaped", "x"}});
    server.serve("/pkg.tar.gz", package);
    server.serve("/desktop/latest.json", manifest("0.2.0", server.url("/pkg.tar.gz"), signer_.sign(package)));
    auto r = repair_installation(settings(server, signer_.public_key_setting()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), R"(the package holds a path with ".." "../escaped")");
    EXPECT_EQ(installed(), "old program");
    EXPECT_FALSE(fs::exists(install_.parent_path() / "escaped"));
    EXPECT_EQ(std::distance(fs::directory_iterator(install_.parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(read_daemon_health(), 2U);
}

TEST_F(Repair, EndpointProblemsAreRepliedAsText) {
    testing::HttpsServer server;
    server.serve("/desktop/latest.json", to_compact(Json{{"version", "0.2.0"}, {"platforms", Json::object()}}));
    auto r = repair_installation(settings(server, signer_.public_key_setting()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "No update package available to repair from.");

    // A server the system does not trust, and plain HTTP, are refused before any package.
    auto untrusted = settings(server, signer_.public_key_setting());
    untrusted.manifest_limits.ca_file.reset();
    EXPECT_FALSE(repair_installation(untrusted));
    auto plain = settings(server, signer_.public_key_setting());
    plain.manifest_url = "http://127.0.0.1:" + std::to_string(server.port()) + "/desktop/latest.json";
    EXPECT_FALSE(repair_installation(plain));

    auto managed = settings(server, signer_.public_key_setting());
    managed.install_dir = "/usr/lib/corvane-hud";
    r = repair_installation(managed);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().contains("package manager")) << r.error().message();
    EXPECT_EQ(installed(), "old program");
    EXPECT_EQ(read_daemon_health(), 2U);
}

TEST_F(Repair, ADownloadOverTheSizeCapIsRefused) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", std::string(200000, 'p')}});
    server.serve("/pkg.tar.gz", package);
    server.serve("/desktop/latest.json", manifest("0.2.0", server.url("/pkg.tar.gz"), signer_.sign(package)));
    auto s = settings(server, signer_.public_key_setting());
    s.package_limits.max_bytes = 100;
    auto r = repair_installation(s);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "the download is larger than 100 bytes");
    EXPECT_EQ(installed(), "old program");
}

// The package rules through the real install: every entry is placed beneath the new folder,
// never through a link, and no link left in the tree leads out of it; any entry that breaks
// them fails the whole install, with nothing written outside and the old tree in place.
TEST_F(Repair, APackageIsInstalledOnlyWhenEveryEntryStaysInItsFolder) {
    const std::string outside = (dir_ / "outside.txt").string();
    struct Case {
        const char* what;
        std::vector<TarEntry> entries;
        bool installs;
    };
    const Case cases[] = {
        {"a clean package with links inside its tree",
         {folder("bin/"), file("bin/corvane-hud", "new program"), link("corvane-hud", "bin/corvane-hud"), folder("lib/"),
          link("lib/up", ".."), link("lib/tools", "up/bin"), link("lib/later", "../share/x")},
         true},
        {"a direct link out", {file("corvane-hud"), link("up", ".."), file("up/escaped.txt")}, false},
        {"a link through a link",
         {file("corvane-hud"), folder("a/"), link("a/up", ".."), link("p", "a/up/../out"), file("p/escaped.txt")}, false},
        {"a link left in the tree that resolves outside",
         {file("corvane-hud"), folder("a/"), link("a/up", ".."), link("d", "a/up/..")}, false},
        {"a link that leads out only once a later entry is there",
         {file("corvane-hud"), link("d", "a/up/.."), folder("a/"), link("a/up", "..")}, false},
        {"a dangling link out", {file("corvane-hud"), link("d", "a/../../gone")}, false},
        {"a \"..\" name", {file("corvane-hud"), file("../escaped.txt")}, false},
        {"an absolute name", {file("corvane-hud"), file(outside)}, false},
        {"an absolute link", {file("corvane-hud"), link("etc", "/etc")}, false},
        {"a hard link", {file("corvane-hud"), hard_link("again", "corvane-hud")}, false},
        {"a FIFO", {file("corvane-hud"), node("pipe", AE_IFIFO)}, false},
        {"a device", {file("corvane-hud"), node("null", AE_IFCHR)}, false},
    };
    // A folder beside the installation, where a link that leaves the new folder could land.
    const auto out = install_.parent_path() / "out";
    fs::create_directories(out);
    for (const auto& c : cases) {
        fs::remove_all(install_);
        make_installation(install_);
        const auto archive = dir_ / "package.tar.gz";
        // Each a marked package, so that only the rule of the case can refuse it.
        auto entries = c.entries;
        entries.insert(entries.begin(), marker());
        std::ofstream(archive, std::ios::binary) << tar_gz_entries(entries);

        auto r = install_package(archive, install_);
        EXPECT_EQ(r.has_value(), c.installs) << c.what << ": " << (r ? std::string("installed") : r.error().message());
        if (c.installs) {
            EXPECT_EQ(installed(), "new program") << c.what;
            EXPECT_EQ(fs::read_symlink(install_ / "lib" / "tools"), "up/bin") << c.what;
        } else {
            EXPECT_EQ(installed(), "old program") << c.what;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(install_ / "corvane-hud"))) << c.what;
        }
        // Nothing new beside the installation: no escaped file, no staging or old tree left.
        std::vector<std::string> beside;
        for (const auto& e : fs::directory_iterator(install_.parent_path())) beside.push_back(e.path().filename().string());
        std::sort(beside.begin(), beside.end());
        EXPECT_EQ(beside, (std::vector<std::string>{"corvane-hud", "out"})) << c.what;
        EXPECT_TRUE(fs::is_empty(out)) << c.what;
        EXPECT_FALSE(fs::exists(dir_ / "escaped.txt")) << c.what;
        EXPECT_FALSE(fs::exists(outside)) << c.what;
    }
}

TEST(UpdateVersions, OnlyAReleaseAfterTheRunningOneCountsAsNewer) {
    struct Case {
        const char* offered;
        const char* running;
        bool newer;
    };
    const Case cases[] = {
        {"0.2.1", "0.2.0-64", true},       {"0.2.0", "0.2.0-64", true},  // the release after its pre-release
        {"0.2.0-64", "0.2.0-64", false},   {"0.2.0-65", "0.2.0-64", true},
        {"0.2.0-100", "0.2.0-64", true},   {"0.2.0-alpha", "0.2.0-64", true},  // names after numbers
        {"0.2.0-64.1", "0.2.0-64", true},  {"0.1.9", "0.2.0-64", false},
        {"0.10.0", "0.9.9", true},         {"1.0.0+build.7", "1.0.0", false},
    };
    for (const auto& c : cases) {
        auto r = version_is_newer(c.offered, c.running);
        ASSERT_TRUE(r) << c.offered;
        EXPECT_EQ(*r, c.newer) << c.offered << " after " << c.running;
    }
    for (const char* bad : {"1.0", "v1.0.0", "1.0.0-", "01.0.0", "1.0.0-a..b", ""}) {
        EXPECT_FALSE(version_is_newer(bad, "0.2.0")) << bad;
    }
}

TEST_F(Repair, AnUpdateIsOfferedOnlyWhenNewerAndInstalledOnlyOnceVerified) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "newer program"}});
    server.serve("/pkg.tar.gz", package);
    SignedUpdates updates(settings(server, signer_.public_key_setting()), "0.2.0-64");
    EXPECT_EQ(updates.install().error().message(), "no verified update has been downloaded");

    // The running version again, and an older one, are no update.
    for (const char* version : {"0.2.0-64", "0.1.0"}) {
        server.serve("/desktop/latest.json", manifest(version, server.url("/pkg.tar.gz"), signer_.sign(package)));
        auto none = updates.check();
        ASSERT_TRUE(none) << none.error().message();
        EXPECT_FALSE(none->has_value()) << version;
        EXPECT_EQ(updates.download().error().message(), "no update was found to download; check for one first");
    }

    // A newer release with a signature that does not hold is never installed.
    server.serve("/desktop/latest.json", manifest("0.2.1", server.url("/pkg.tar.gz"), Signer().sign(package)));
    ASSERT_TRUE(updates.check().value().has_value());
    EXPECT_EQ(updates.download().error().message(), "the package signature does not match the configured public key");
    EXPECT_FALSE(updates.install());
    EXPECT_EQ(installed(), "old program");

    server.serve("/desktop/latest.json", manifest("0.2.1", server.url("/pkg.tar.gz"), signer_.sign(package)));
    auto offer = updates.check();
    ASSERT_TRUE(offer && offer->has_value());
    EXPECT_EQ((*offer)->version, "0.2.1");
    ASSERT_TRUE(updates.download());
    EXPECT_EQ(installed(), "old program");  // downloading alone changes nothing
    auto r = updates.install();
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(installed(), "newer program");
    EXPECT_EQ(read_daemon_health(), 2U);  // an update is no repair
    EXPECT_FALSE(updates.install());      // the download was used up
}

TEST_F(Repair, AFailedOrEmptyCheckLeavesNothingToDownloadOrInstall) {
    testing::HttpsServer server;
    const auto package = tar_gz({{"corvane-hud", "newer program"}});
    server.serve("/pkg.tar.gz", package);
    const auto offered = manifest("0.2.1", server.url("/pkg.tar.gz"), signer_.sign(package));
    SignedUpdates updates(settings(server, signer_.public_key_setting()), "0.2.0-64");
    const std::string refused = "no update was found to download; check for one first";
    auto package_requests = [&] {
        const auto all = server.requested();
        return std::count(all.begin(), all.end(), "/pkg.tar.gz");
    };

    // Found, then a check that fails: the earlier release is not downloaded.
    server.serve("/desktop/latest.json", offered);
    ASSERT_TRUE(updates.check().value().has_value());
    server.serve("/desktop/latest.json", "{not a manifest");
    EXPECT_FALSE(updates.check());
    auto r = updates.download();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), refused);
    EXPECT_EQ(package_requests(), 0);

    // Found and downloaded, then a check that fails, or finds nothing: nothing is installed.
    for (const std::string& later : {std::string("{not a manifest"), manifest("0.2.0-64", server.url("/pkg.tar.gz"), signer_.sign(package))}) {
        server.serve("/desktop/latest.json", offered);
        ASSERT_TRUE(updates.check().value().has_value());
        ASSERT_TRUE(updates.download());
        server.serve("/desktop/latest.json", later);
        (void)updates.check();
        EXPECT_EQ(updates.download().error().message(), refused);
        EXPECT_EQ(updates.install().error().message(), "no verified update has been downloaded");
        EXPECT_EQ(installed(), "old program");
    }

    // A check that finds the same release again keeps its download.
    server.serve("/desktop/latest.json", offered);
    ASSERT_TRUE(updates.check().value().has_value());
    ASSERT_TRUE(updates.download());
    ASSERT_TRUE(updates.check().value().has_value());
    ASSERT_TRUE(updates.install());
    EXPECT_EQ(installed(), "newer program");
}

// The key id of the program's own update key: a package signed under that id with another
// secret key reaches the signature check itself rather than the id comparison before it.
std::string program_key_id() {
    auto decode = [](const std::string& text) {
        std::string out(text.size(), '\0');
        std::size_t n = 0;
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\n",
                              &n, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
            return std::string();
        }
        out.resize(n);
        return out;
    };
    const auto file = decode(config::build::updater_pubkey);
    auto line = file.substr(file.find('\n') + 1);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return decode(line).substr(2, 8);
}

// Moves this test's process, and so every program it starts from here on, into a network of
// its own with only loopback up. Must run before the process starts a thread.
[[nodiscard]] std::string enter_private_network() {
    if (::unshare(CLONE_NEWNET) != 0) {
        const auto uid = ::getuid();
        const auto gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return std::string("unshare: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("socket: ") + std::strerror(errno);
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
    const std::string why = up ? "" : std::string("loopback: ") + std::strerror(errno);
    ::close(fd);
    return why;
}

// The program itself, headless, repairing from the endpoint it was built with. It runs as an
// installed copy of the build's program (never the build folder's own): in a folder of its own,
// <prefix>/lib/corvane-hud, marked as an installation, and started through the link
// <prefix>/bin/corvane-hud. The repair replies its failure as text and the program goes on: it
// answers the next command and ends with 0 at the end of its input.
class HeadlessRepair : public ::testing::Test {
protected:
    void SetUp() override {
        if (sodium_init() < 0) std::abort();
        fs::create_directories(dir_ / "data");
        std::ofstream(dir_ / "data" / "daemon-health.json") << R"({"consecutive_failed_starts":2})";
        fs::create_directories(installation_);
        fs::copy_file(corvane::testing::build_binary("corvane-hud"), installation_ / "corvane-hud");
        std::ofstream(installation_ / kMarker) << kMarkerText;
        fs::create_directories(prefix_ / "bin");
        fs::create_symlink("../lib/corvane-hud/corvane-hud", program_);
    }

    [[nodiscard]] std::map<std::string, std::string> env(const std::string& proxy) const {
        return {{"CORVANE_DATA_DIR", (dir_ / "data").string()},
                {"HOME", dir_.string()},
                {"XDG_DATA_HOME", (dir_ / "xdg-data").string()},
                {"XDG_CONFIG_HOME", (dir_ / "xdg-config").string()},
                {"https_proxy", proxy},
                {"HTTPS_PROXY", proxy},
                {"all_proxy", ""},
                {"ALL_PROXY", ""},
                {"no_proxy", ""},
                {"NO_PROXY", ""}};
    }

    // Repairs, then asks for the failed-start count, then ends the input.
    void repair_and_go_on(corvane::testing::HeadlessDriver& hud, const std::function<void(const Json&)>& check_error) {
        hud.invoke(1, "repair_installation");
        auto repaired = hud.reply(1, std::chrono::seconds(120));
        ASSERT_TRUE(repaired) << hud.stderr_text();
        EXPECT_EQ((*repaired)["ok"], false) << to_compact(*repaired);
        ASSERT_TRUE((*repaired)["error"].is_string()) << to_compact(*repaired);
        check_error((*repaired)["error"]);
        hud.invoke(2, "get_daemon_repair_status");
        auto status = hud.reply(2);
        ASSERT_TRUE(status) << hud.stderr_text();
        EXPECT_EQ(to_compact(*status), R"({"id":2,"ok":true,"value":2})");
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(), 0) << hud.stderr_text();
    }

    corvane::testing::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    fs::path prefix_ = dir_ / "prefix";
    fs::path installation_ = prefix_ / "lib" / "corvane-hud";
    fs::path program_ = prefix_ / "bin" / "corvane-hud";
};

TEST_F(HeadlessRepair, WithNoNetworkTheFailureIsRepliedAndTheProgramGoesOn) {
    // A network namespace of its own with nothing in it: the manifest fetch fails at once.
    corvane::testing::HeadlessDriver hud(env(""), {}, program_.string(), {"unshare", "--map-root-user", "--net"});
    repair_and_go_on(hud, [](const Json& error) { EXPECT_FALSE(error.get<std::string>().empty()); });
}

TEST_F(HeadlessRepair, APackageWithABadSignatureIsRepliedAndTheProgramGoesOn) {
    const std::string endpoint = config::build::updater_manifest_url;
    const std::string loopback = "http://127.0.0.1:";
    if (endpoint.starts_with(loopback)) {
        // A build that takes its updates from loopback: the test serves that port in a network
        // of its own, so that nothing else answering there on this machine (the cloud stand-in
        // of a development session) is reached, and a package it offers never replaces this
        // build's folder.
        const auto why = enter_private_network();
        ASSERT_EQ(why, "");
        const auto port = static_cast<std::uint16_t>(std::stoi(endpoint.substr(loopback.size())));
        testing::HttpsServer server(testing::PlainHttp{port});
        const auto package = tar_gz({{"corvane-hud", "tampered program"}});
        const Signer impostor(program_key_id());
        server.serve("/pkg.tar.gz", package);
        server.serve("/desktop/latest.json", manifest("0.2.0", server.url("/pkg.tar.gz"), impostor.sign(package)));
        {
            corvane::testing::HeadlessDriver hud(env(""), {}, program_.string());
            repair_and_go_on(hud, [](const Json& error) {
                EXPECT_EQ(error, "the package signature does not match the configured public key");
            });
        }
        EXPECT_EQ(server.requested(), (std::vector<std::string>{"/desktop/latest.json", "/pkg.tar.gz"}));
        return;
    }
    // The endpoint's host, served by the test through a proxy, with a certificate that the
    // program trusts only in a mount namespace of its own (the system's bundle replaced there).
    const std::string host = config::build::content_host;
    const auto cert = corvane::testing::write_self_signed(host, dir_);
    testing::HttpsServer server(cert, dir_ / (host + ".key"));
    const auto package = tar_gz({{"corvane-hud", "tampered program"}});
    const Signer impostor(program_key_id());
    server.serve("/pkg.tar.gz", package);
    server.serve("/desktop/latest.json", manifest("0.2.0", "https://" + host + "/pkg.tar.gz", impostor.sign(package)));
    corvane::testing::ConnectProxy proxy(server.port());
    {
        corvane::testing::HeadlessDriver hud(
            env(proxy.url()), {}, program_.string(),
            {"unshare", "--map-root-user", "--mount", "sh", "-c",
             R"(mount --bind "$0" /etc/ssl/certs/ca-certificates.crt && exec "$@")", cert.string()});
        repair_and_go_on(hud, [](const Json& error) {
            EXPECT_EQ(error, "the package signature does not match the configured public key");
        });
    }
    EXPECT_EQ(server.requested(), (std::vector<std::string>{"/desktop/latest.json", "/pkg.tar.gz"}));
    EXPECT_EQ(proxy.targets(), (std::vector<std::string>{host + ":443", host + ":443"}));
}

// The program asked to exit while a repair downloads: the download is cancelled and the program
// ends, with its installation as it was. The package here never finishes arriving, so without
// the cancel the exit would wait for it for ever.
TEST_F(HeadlessRepair, AnExitDuringARepairCancelsItsDownloadAndEnds) {
    const std::string endpoint = config::build::updater_manifest_url;
    const std::string loopback = "http://127.0.0.1:";
    if (!endpoint.starts_with(loopback)) GTEST_SKIP() << "this build's updates come from " << endpoint;
    ASSERT_EQ(enter_private_network(), "");
    const auto port = static_cast<std::uint16_t>(std::stoi(endpoint.substr(loopback.size())));
    testing::HttpsServer server(testing::PlainHttp{port});
    server.serve("/desktop/latest.json", manifest("0.2.1", server.url("/pkg.tar.gz"), Signer().sign("x")));
    server.trickle("/pkg.tar.gz");
    const auto before = files::read_bytes(installation_ / "corvane-hud");
    corvane::testing::HeadlessDriver hud(env(""), {}, program_.string());
    hud.invoke(1, "repair_installation");
    ASSERT_TRUE(server.wait_for_request("/pkg.tar.gz", std::chrono::seconds(60))) << hud.stderr_text();
    hud.invoke(2, "plugin:process|exit", Json{{"code", 0}});
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(120)), 0) << hud.stderr_text();
    EXPECT_EQ(files::read_bytes(installation_ / "corvane-hud"), before);
    EXPECT_TRUE(is_installation(installation_));
    EXPECT_EQ(files::read_bytes(dir_ / "data" / "daemon-health.json").value_or(""), R"({"consecutive_failed_starts":2})");
}

// The same for an update the page asked for: its download is cancelled by the exit, and the
// program ends.
TEST_F(HeadlessRepair, AnExitDuringAnUpdateDownloadCancelsItAndEnds) {
    const std::string endpoint = config::build::updater_manifest_url;
    const std::string loopback = "http://127.0.0.1:";
    if (!endpoint.starts_with(loopback)) GTEST_SKIP() << "this build's updates come from " << endpoint;
    ASSERT_EQ(enter_private_network(), "");
    const auto port = static_cast<std::uint16_t>(std::stoi(endpoint.substr(loopback.size())));
    testing::HttpsServer server(testing::PlainHttp{port});
    server.serve("/desktop/latest.json", manifest("9.0.0", server.url("/pkg.tar.gz"), Signer().sign("x")));
    server.trickle("/pkg.tar.gz");
    corvane::testing::HeadlessDriver hud(env(""), {}, program_.string());
    hud.invoke(1, "plugin:updater|check");
    const auto checked = hud.reply(1);
    ASSERT_TRUE(checked) << hud.stderr_text();
    ASSERT_EQ((*checked)["ok"], true) << to_compact(*checked);
    hud.invoke(2, "plugin:updater|download_and_install");
    ASSERT_TRUE(server.wait_for_request("/pkg.tar.gz", std::chrono::seconds(60))) << hud.stderr_text();
    hud.invoke(3, "plugin:process|exit", Json{{"code", 0}});
    EXPECT_EQ(hud.wait_exit(std::chrono::seconds(120)), 0) << hud.stderr_text();
    EXPECT_TRUE(is_installation(installation_));
}

// A package installed by the program itself replaces its own folder and nothing beside it: the
// files of the folders around it stay. A copy of the program in a folder it shares with other
// programs (a ~/.local/bin, say) is refused with the reason, before anything is fetched. The
// packages come from the cloud stand-in, which signs them with the key this build trusts, on the
// endpoint's port in a network of the test's own.
TEST_F(HeadlessRepair, APackageReplacesOnlyTheProgramsOwnFolderAndASharedFolderIsRefused) {
    const std::string endpoint = config::build::updater_manifest_url;
    if (endpoint != "http://127.0.0.1:8791/desktop/latest.json") GTEST_SKIP() << "this build's updates come from " << endpoint;
    ASSERT_EQ(enter_private_network(), "");
    corvane::testing::CloudStandIn cloud(CORVANE_DEV_CLOUD_MAIN, dir_, {"--port", "8791"});
    ASSERT_TRUE(cloud.up()) << cloud.log();
    const auto package = dir_ / "package";
    fs::create_directories(package);
    std::ofstream(package / "corvane-hud") << "#!/bin/sh\necho 0.2.1\n";
    std::ofstream(package / "VERSION") << "0.2.1\n";
    std::ofstream(package / kMarker) << kMarkerText;
    ASSERT_FALSE(cloud.control("POST", "update", {{"mode", "newer"}, {"version", "0.2.1"}, {"packageDir", package.string()}})
                     .is_null());
    const auto package_fetches = [&] {
        std::size_t n = 0;
        const auto state = cloud.control("GET", "update");
        for (const auto& r : state["requests"]) n += r["path"].get<std::string>().ends_with(".tar.gz");
        return n;
    };
    std::ofstream(prefix_ / "lib" / "neighbour.so") << "another program's library";
    std::ofstream(prefix_ / "bin" / "other-tool") << "another program";

    // A shared folder: refused, and everything in it stays.
    const auto shared = dir_ / "home" / ".local" / "bin";
    fs::create_directories(shared);
    fs::copy_file(installation_ / "corvane-hud", shared / "corvane-hud");
    std::ofstream(shared / "other-tool") << "another program";
    {
        corvane::testing::HeadlessDriver hud(env(""), {}, (shared / "corvane-hud").string());
        repair_and_go_on(hud, [&](const Json& error) {
            EXPECT_EQ(error, "This copy of the program does not run from an installation folder of its own (" +
                                 shared.string() +
                                 " holds no corvane-hud.installation), so it is neither updated nor repaired here; "
                                 "install it from a package.");
        });
    }
    EXPECT_EQ(package_fetches(), 0U) << "nothing fetched for a folder that is refused";
    EXPECT_EQ(files::read_bytes(shared / "other-tool").value_or(""), "another program");
    EXPECT_TRUE(fs::exists(shared / "corvane-hud"));

    // The installation: replaced by the package, its neighbours untouched.
    {
        corvane::testing::HeadlessDriver hud(env(""), {}, program_.string());
        hud.invoke(1, "repair_installation");
        auto repaired = hud.reply(1, std::chrono::seconds(120));
        ASSERT_TRUE(repaired) << hud.stderr_text();
        EXPECT_EQ(to_compact(*repaired), R"({"id":1,"ok":true,"value":null})");
        hud.close_input();
        EXPECT_EQ(hud.wait_exit(), 0) << hud.stderr_text();
    }
    EXPECT_EQ(package_fetches(), 1U);
    EXPECT_EQ(files::read_bytes(installation_ / "VERSION").value_or(""), "0.2.1\n");
    EXPECT_EQ(files::read_bytes(installation_ / "corvane-hud").value_or(""), "#!/bin/sh\necho 0.2.1\n");
    EXPECT_TRUE(is_installation(installation_));
    EXPECT_EQ(files::read_bytes(prefix_ / "lib" / "neighbour.so").value_or(""), "another program's library");
    EXPECT_EQ(files::read_bytes(prefix_ / "bin" / "other-tool").value_or(""), "another program");
    EXPECT_EQ(fs::read_symlink(program_), "../lib/corvane-hud/corvane-hud");
    std::vector<std::string> in_lib;
    for (const auto& e : fs::directory_iterator(prefix_ / "lib")) in_lib.push_back(e.path().filename().string());
    std::sort(in_lib.begin(), in_lib.end());
    EXPECT_EQ(in_lib, (std::vector<std::string>{"corvane-hud", "neighbour.so"})) << "no staging or old tree left";
    EXPECT_EQ(files::read_bytes(dir_ / "data" / "daemon-health.json").value_or(""), R"({"consecutive_failed_starts":0})");
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

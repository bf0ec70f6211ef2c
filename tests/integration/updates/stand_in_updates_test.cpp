// The updater and installation repair against the cloud stand-in's update service: its manifest
// and packages over plain HTTP on loopback, its packages signed with the test key the build
// trusts. Plain HTTP is taken only from a loopback address and only where the build allows it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cloud_stand_in.hpp"
#include "common/files.hpp"
#include "config/build_settings.hpp"
#include "env_scope.hpp"
#include "plugins/daemon_spawner/installation.hpp"
#include "plugins/daemon_spawner/repair.hpp"
#include "temp_dir.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

namespace fs = std::filesystem;
using corvane::testing::CloudStandIn;

class StandInUpdates : public ::testing::Test {
protected:
    void SetUp() override {
        // A release build takes no plain HTTP at all: its updates come from the product's host.
        if (!kLoopbackHttpUpdates) GTEST_SKIP() << "a release build fetches no update over plain HTTP";
        ASSERT_TRUE(cloud_.up()) << cloud_.log();
        install_ = dir_ / "opt" / "corvane-hud";
        fs::create_directories(install_);
        std::ofstream(install_ / "corvane-hud") << "old program";
        std::ofstream(install_ / kInstallationMarker) << kInstallationMarkerText;
        env_.set("CORVANE_DATA_DIR", (dir_ / "data").string());
    }

    // The settings the program makes, pointed at this stand-in's port.
    [[nodiscard]] RepairSettings settings() const {
        RepairSettings s;
        s.manifest_url = cloud_.url("/desktop/latest.json");
        s.public_key = config::build::updater_pubkey;
        s.install_dir = install_;
        s.manifest_limits.loopback_http = kLoopbackHttpUpdates;
        s.package_limits.loopback_http = kLoopbackHttpUpdates;
        return s;
    }
    void script(const Json& body) { ASSERT_FALSE(cloud_.control("POST", "update", body).is_null()) << body; }
    [[nodiscard]] Json requests() const { return cloud_.control("GET", "update")["requests"]; }
    [[nodiscard]] std::string installed(const std::string& name) const {
        return files::read_bytes(install_ / name).value_or("<none>");
    }

    corvane::testing::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    CloudStandIn cloud_{CORVANE_DEV_CLOUD_MAIN, dir_};
    corvane::testing::EnvScope env_;
    fs::path install_;
};

TEST_F(StandInUpdates, TheStandInSignsWithTheKeyThisBuildTrusts) {
    EXPECT_EQ(cloud_.control("GET", "update")["publicKey"], config::build::updater_pubkey);
    EXPECT_EQ(std::string(config::build::updater_manifest_url), "http://127.0.0.1:8791/desktop/latest.json");
}

// A development session (scripts/run starts the stand-in with no update option) is offered
// nothing, so that no click installs anything; a release is offered once asked for, by the
// control call or at start.
TEST_F(StandInUpdates, NothingIsOfferedUntilAsked) {
    SignedUpdates updates(settings(), "0.2.0-64");
    auto offer = updates.check();
    ASSERT_TRUE(offer) << offer.error().full();
    EXPECT_FALSE(offer->has_value());
    auto repaired = repair_installation(settings());
    ASSERT_FALSE(repaired);
    EXPECT_EQ(repaired.error().message(), kNoRepairPackage);
    EXPECT_EQ(installed("corvane-hud"), "old program");

    fs::create_directories(dir_ / "asked");
    CloudStandIn asked(CORVANE_DEV_CLOUD_MAIN, dir_ / "asked", {"--update-mode", "newer"});
    ASSERT_TRUE(asked.up()) << asked.log();
    auto s = settings();
    s.manifest_url = asked.url("/desktop/latest.json");
    SignedUpdates from_asked(s, "0.2.0-64");
    auto found = from_asked.check();
    ASSERT_TRUE(found) << found.error().full();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ((*found)->version, "0.2.1");
}

TEST_F(StandInUpdates, ANewerReleaseIsFoundDownloadedAndInstalledOverLoopbackHttp) {
    script({{"mode", "newer"}, {"version", "0.2.5"}});
    SignedUpdates updates(settings(), "0.2.0-64");
    auto offer = updates.check();
    ASSERT_TRUE(offer) << offer.error().full();
    ASSERT_TRUE(*offer);
    EXPECT_EQ((*offer)->version, "0.2.5");
    auto downloaded = updates.download();
    ASSERT_TRUE(downloaded) << downloaded.error().full();
    auto done = updates.install();
    ASSERT_TRUE(done) << done.error().full();
    EXPECT_EQ(installed("VERSION"), "0.2.5\n");
    EXPECT_EQ(requests().size(), 2U) << requests();
}

TEST_F(StandInUpdates, WhatTheManifestIsSwitchedToIsWhatTheUpdaterSees) {
    struct Case {
        const char* mode;
        bool check_ok;
        bool offered;
        const char* error;  // in the check's or the download's failure
    };
    const Case cases[] = {
        {"same", true, false, ""},
        {"error", false, false, "HTTP 500"},
        {"bad-signature", true, true, "signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        script({{"mode", c.mode}});
        SignedUpdates updates(settings(), "0.2.0-64");
        auto offer = updates.check();
        ASSERT_EQ(offer.has_value(), c.check_ok);
        if (!offer) {
            EXPECT_TRUE(offer.error().full().contains(c.error)) << offer.error().full();
            continue;
        }
        ASSERT_EQ(offer->has_value(), c.offered);
        if (!c.offered) continue;
        auto downloaded = updates.download();
        ASSERT_FALSE(downloaded);
        EXPECT_TRUE(downloaded.error().full().contains(c.error)) << downloaded.error().full();
    }
    EXPECT_EQ(installed("corvane-hud"), "old program");
    EXPECT_EQ(installed("VERSION"), "<none>");
}

TEST_F(StandInUpdates, RepairInstallsTheStandInsPackageWhateverItsVersion) {
    script({{"mode", "same"}});
    auto r = repair_installation(settings());
    ASSERT_TRUE(r) << r.error().full();
    EXPECT_EQ(installed("VERSION"), "0.2.1\n");
}

TEST_F(StandInUpdates, PlainHttpIsRefusedOffLoopbackAndWhereTheBuildTakesNone) {
    // A package named by a host name, or on another machine, is not fetched over plain HTTP;
    // a manifest where the build takes no plain HTTP is not fetched at all.
    struct Case {
        const char* why;
        std::string package_url;
        bool loopback_http;
        const char* error;
    };
    const Case cases[] = {
        {"package on another host", "http://192.0.2.1/desktop/packages/p.tar.gz", true, "neither an https URL"},
        {"package by name", "http://localhost:" + cloud_.port() + "/desktop/packages/0.2.1/corvane-hud.tar.gz", true,
         "neither an https URL"},
        {"a build without plain HTTP", "", false, "is not an https URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(cloud_.control("DELETE", "update").is_null());
        script({{"mode", "newer"}, {"packageUrl", c.package_url.empty() ? Json(nullptr) : Json(c.package_url)}});
        auto s = settings();
        s.manifest_limits.loopback_http = c.loopback_http;
        s.package_limits.loopback_http = c.loopback_http;
        SignedUpdates updates(s, "0.2.0-64");
        auto offer = updates.check();
        Result<void> outcome = offer ? updates.download() : Result<void>(std::unexpected(offer.error()));
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.error().full().contains(c.error)) << outcome.error().full();
        // Nothing but the manifest (where it was taken) reached the stand-in.
        EXPECT_EQ(requests().size(), c.loopback_http ? 1U : 0U) << requests();
        auto repaired = repair_installation(s);
        ASSERT_FALSE(repaired);
        EXPECT_TRUE(repaired.error().full().contains(c.error)) << repaired.error().full();
    }
    EXPECT_EQ(installed("corvane-hud"), "old program");
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

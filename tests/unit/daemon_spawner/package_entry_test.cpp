#include <gtest/gtest.h>

#include "plugins/daemon_spawner/package_install.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

TEST(PackageEntries, OnlyEntriesThatStayInTheTreeAreUnpacked) {
    struct Case {
        const char* name;
        bool symlink;
        const char* target;
        bool hardlink;
        bool file_or_dir;
        bool allowed;
    };
    const Case cases[] = {
        {"corvane-hud", false, "", false, true, true},
        {"lib/corvane-hud/", false, "", false, true, true},
        {"./resources/a.txt", false, "", false, true, true},
        {"/etc/passwd", false, "", false, true, false},
        {"../outside", false, "", false, true, false},
        {"lib/../../outside", false, "", false, true, false},
        {"lib/current", true, "../corvane-hud", false, false, true},
        {"lib/escape", true, "../../etc", false, false, false},
        {"lib/absolute", true, "/usr/bin/sh", false, false, false},
        {"hard", false, "", true, false, false},
        {"fifo", false, "", false, false, false},
        {"", false, "", false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refuse_entry(c.name, c.symlink, c.target, c.hardlink, c.file_or_dir).empty(), c.allowed) << c.name;
    }
}

TEST(PackageEntries, ThePackageManagersFoldersAreLeftToIt) {
    EXPECT_TRUE(managed_by_package_manager("/usr/bin"));
    EXPECT_TRUE(managed_by_package_manager("/usr/lib/corvane-hud"));
    EXPECT_FALSE(managed_by_package_manager("/usr/local/bin"));
    EXPECT_FALSE(managed_by_package_manager("/opt/corvane-hud"));
    EXPECT_FALSE(managed_by_package_manager("/home/someone/.local/corvane-hud"));
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

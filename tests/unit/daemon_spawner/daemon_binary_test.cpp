#include <gtest/gtest.h>

#include "plugins/daemon_spawner/daemon_binary.hpp"
#include "test_files.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

TEST(DaemonBinary, CandidatesAreTriedInOrder) {
    testing::TempDir dir;
    const auto exe = dir.path() / "exe";
    const auto src = dir.path() / "src";
    const auto home = dir.path() / "home";
    BinarySearch where{exe, src, home, dir.path() / "last" / "corvane-daemon"};
    EXPECT_EQ(find_daemon_binary(where), std::nullopt);

    // Each file added shadows the ones added before it, since it comes earlier in the order.
    const std::filesystem::path added[] = {
        dir.path() / "last" / "corvane-daemon",
        home / ".corvane" / "bin" / "corvane-daemon",
        src / "binaries" / "corvane-daemon-x86_64-unknown-linux-gnu",
        exe / "corvane-daemon",
        exe / "corvane-daemon-x86_64-unknown-linux-gnu",
    };
    for (const auto& p : added) {
        testing::write_file(p, "");
        EXPECT_EQ(find_daemon_binary(where), p);
    }
    where.dev_source_dir.reset();
    std::filesystem::remove(exe / "corvane-daemon-x86_64-unknown-linux-gnu");
    std::filesystem::remove(exe / "corvane-daemon");
    EXPECT_EQ(find_daemon_binary(where), home / ".corvane" / "bin" / "corvane-daemon")
        << "without the source tree (release builds) its binaries folder is never looked at";
}

TEST(DaemonBinary, AnInstalledProgramKeepsItsResourcesUnderLib) {
    testing::TempDir dir;
    const auto bin = dir.path() / "prefix" / "bin";
    std::filesystem::create_directories(bin);
    EXPECT_EQ(resource_dir(bin), bin);
    std::filesystem::create_directories(dir.path() / "prefix" / "lib" / "corvane-hud");
    EXPECT_EQ(resource_dir(bin), dir.path() / "prefix" / "lib" / "corvane-hud");
    EXPECT_EQ(resource_dir(dir.path()), dir.path());
}

}  // namespace
}  // namespace corvane::plugins::daemon_spawner

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "facility_harness.hpp"
#include "shell/facilities/single_instance.hpp"

namespace corvane::shell::testing {
namespace {

using facilities::InstancePaths;
using facilities::InstanceRole;
using facilities::SingleInstance;

struct Received {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<std::vector<std::string>, std::string>> launches;

    auto deliver() {
        return [this](std::vector<std::string> args, std::string cwd) {
            std::lock_guard lock(mu);
            launches.emplace_back(std::move(args), std::move(cwd));
            cv.notify_all();
        };
    }
    bool wait_for(std::size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return launches.size() >= n; });
    }
};

class SingleInstanceTest : public ::testing::Test {
protected:
    InstancePaths paths() const { return {dir.path() / "app.lock", dir.path() / "app.sock"}; }
    TempDir dir;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsArgumentsAndFolderToTheFirst) {
    Received first_got;
    SingleInstance first(paths(), {"corvane-hud"}, "/first", nullptr);
    ASSERT_EQ(first.acquire(first_got.deliver()), Result<InstanceRole>(InstanceRole::First));

    const std::vector<std::string> args{"/usr/bin/corvane-hud", "--flag", "corvane://meeting/1", "two words"};
    SingleInstance later(paths(), args, "/home/user/work", nullptr);
    Received later_got;
    ASSERT_EQ(later.acquire(later_got.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(first_got.wait_for(1));
    EXPECT_EQ(first_got.launches[0].first, args);
    EXPECT_EQ(first_got.launches[0].second, "/home/user/work");

    SingleInstance again(paths(), {"corvane-hud"}, "/", nullptr);
    ASSERT_EQ(again.acquire(Received{}.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(first_got.wait_for(2));
    EXPECT_TRUE(later_got.launches.empty());
}

// Connects to the first instance's socket as the calling process and sends what it can of
// `bytes` (the instance may hang up early on a message it refuses). False when it cannot connect.
bool send_raw(const std::filesystem::path& socket, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    for (std::size_t off = 0; connected && off < bytes.size();) {
        const auto n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n <= 0) break;
        off += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return connected;
}

TEST_F(SingleInstanceTest, AnOversizedMessageIsDroppedAndTheNextLaunchStillArrives) {
    Received got;
    SingleInstance first(paths(), {"corvane-hud"}, "/", nullptr);
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    const std::string huge = facilities::encode_launch({"corvane-hud", std::string(300 * 1024, 'a')}, "/");
    send_raw(paths().socket, huge);  // the instance may stop reading before the end
    ASSERT_TRUE(send_raw(paths().socket, facilities::encode_launch({"corvane-hud", "corvane://small"}, "/")));
    ASSERT_TRUE(got.wait_for(1));
    std::lock_guard lock(got.mu);
    ASSERT_EQ(got.launches.size(), 1u);
    EXPECT_EQ(got.launches[0].first.back(), "corvane://small");
}

// Connects to the first instance's socket and keeps the connection; -1 when it cannot connect.
int connect_to(const std::filesystem::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    const timeval limit{30, 0};  // a read waits for the instance's close, but not for ever
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

TEST_F(SingleInstanceTest, PeersThatTrickleOrSayNothingNeitherDelayALaunchNorOutstayTheirDeadline) {
    Received got;
    SingleInstance first(paths(), {"corvane-hud"}, "/", nullptr);
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    // One peer sends the start of a launch a byte at a time and would go on for a minute; four
    // more connect and say nothing.
    const int trickler = connect_to(paths().socket);
    ASSERT_GE(trickler, 0);
    std::atomic<bool> cut{false};
    std::thread trickle([&] {
        const std::string text = facilities::encode_launch({"corvane-hud", "corvane://trickled"}, "/");
        for (int i = 0; i < 600; ++i) {
            if (::send(trickler, &text[static_cast<std::size_t>(i) % text.size()], 1, MSG_NOSIGNAL) != 1) {
                cut = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::vector<int> silent;
    for (int i = 0; i < 4; ++i) silent.push_back(connect_to(paths().socket));

    SingleInstance later(paths(), {"corvane-hud", "corvane://prompt"}, "/", nullptr);
    ASSERT_EQ(later.acquire(Received{}.deliver()), Result<InstanceRole>(InstanceRole::Later));
    EXPECT_TRUE(got.wait_for(1)) << "the launch waited behind the other peers";
    trickle.join();
    EXPECT_TRUE(cut) << "the trickling peer was not cut off at its deadline";
    for (int fd : silent) {
        char c = 0;
        EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "a silent peer was not closed";  // blocks until closed
        ::close(fd);
    }
    ::close(trickler);
    std::lock_guard lock(got.mu);
    ASSERT_EQ(got.launches.size(), 1u);
    EXPECT_EQ(got.launches[0].first.back(), "corvane://prompt");
}

TEST_F(SingleInstanceTest, ALaunchTooLongToHandOverIsRefusedByTheLaunchingProcess) {
    Received got;
    SingleInstance first(paths(), {"corvane-hud"}, "/", nullptr);
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    const std::vector<std::string> args{"corvane-hud", std::string(100 * 1024, 'a'), std::string(100 * 1024, 'b'),
                                        std::string(100 * 1024, 'c')};
    SingleInstance later(paths(), args, "/", nullptr);
    auto role = later.acquire(Received{}.deliver());
    ASSERT_FALSE(role) << "reported as handed over";
    EXPECT_EQ(role.error().message(), "the launch's arguments take 307243 bytes, more than the 262144 bytes the "
                                      "running instance takes");
    SingleInstance next(paths(), {"corvane-hud", "corvane://after"}, "/", nullptr);
    ASSERT_EQ(next.acquire(Received{}.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(got.wait_for(1));
    std::lock_guard lock(got.mu);
    ASSERT_EQ(got.launches.size(), 1u);
    EXPECT_EQ(got.launches[0].first.back(), "corvane://after");
}

TEST_F(SingleInstanceTest, ALaunchFromAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    Received got;
    SingleInstance first(paths(), {"corvane-hud"}, "/", nullptr);
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    // Open the way on purpose, as a careless folder or mode would: only the peer check remains.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(paths().socket, std::filesystem::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(send_raw(paths().socket, facilities::encode_launch({"corvane-hud", "corvane://other-user"}, "/")) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not even connect";
    ASSERT_TRUE(send_raw(paths().socket, facilities::encode_launch({"corvane-hud", "corvane://same-user"}, "/")));
    ASSERT_TRUE(got.wait_for(1));
    std::lock_guard lock(got.mu);
    ASSERT_EQ(got.launches.size(), 1u);
    EXPECT_EQ(got.launches[0].first.back(), "corvane://same-user");
}

TEST_F(SingleInstanceTest, AKilledFirstInstanceLeavesTheWayFreeAndReleaseHandsOver) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance holder(paths(), {"child"}, "/", nullptr);
        if (!holder.acquire([](auto, auto) {}) ) ::_exit(3);
        ::pause();
        ::_exit(0);
    }
    // Wait until the child listens, then kill it without any clean-up.
    for (int i = 0; i < 200 && !std::filesystem::exists(paths().socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(paths().socket));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(paths().socket)) << "a stale socket is left behind";

    Received got;
    SingleInstance next(paths(), {"next"}, "/", nullptr);
    ASSERT_EQ(next.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    next.release();  // as before a restart
    SingleInstance after(paths(), {"after"}, "/", nullptr);
    EXPECT_EQ(after.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
}

// The listener's wait fails now and then (the kernel out of memory, say); the lock is still held,
// so it keeps listening, and a later launch still arrives.
TEST_F(SingleInstanceTest, AFailingWaitForLaunchesIsTriedAgainAndALaunchStillArrives) {
    static std::atomic<int> failures_left{0};
    failures_left = 3;
    Received got;
    SingleInstance first(paths(), {"first"}, "/first", nullptr);
    first.replace_poll_for_tests([](pollfd* fds, nfds_t n, int timeout) {
        if (failures_left.fetch_sub(1) > 0) {
            errno = ENOMEM;
            return -1;
        }
        return ::poll(fds, n, timeout);
    });
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    SingleInstance later(paths(), {"later"}, "/l", nullptr);
    Received later_got;
    ASSERT_EQ(later.acquire(later_got.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(got.wait_for(1)) << "the launch was handed to a listener that had stopped";
    EXPECT_EQ(got.launches[0].first, (std::vector<std::string>{"later"}));
    EXPECT_LE(failures_left.load(), 0);
}

// A restart gives the lock up for the new process; when that process could not be started, the
// old one takes the lock back, and later launches reach it again. When another launch became
// the first instance meanwhile, nothing is taken and nothing is handed over.
TEST_F(SingleInstanceTest, ALockGivenUpIsTakenBackAndLaterLaunchesArriveAgain) {
    Received got;
    SingleInstance first(paths(), {"first"}, "/first", nullptr);
    ASSERT_EQ(first.acquire(got.deliver()), Result<InstanceRole>(InstanceRole::First));
    first.release();
    ASSERT_TRUE(first.take_back());
    SingleInstance later(paths(), {"later", "corvane://a"}, "/l", nullptr);
    Received later_got;
    ASSERT_EQ(later.acquire(later_got.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(got.wait_for(1));
    EXPECT_EQ(got.launches[0].first, (std::vector<std::string>{"later", "corvane://a"}));

    first.release();
    Received other_got;
    SingleInstance other(paths(), {"other"}, "/o", nullptr);
    ASSERT_EQ(other.acquire(other_got.deliver()), Result<InstanceRole>(InstanceRole::First));
    auto taken = first.take_back();
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message(), "another instance took the lock in the meantime");
    SingleInstance third(paths(), {"third"}, "/t", nullptr);
    Received third_got;
    ASSERT_EQ(third.acquire(third_got.deliver()), Result<InstanceRole>(InstanceRole::Later));
    ASSERT_TRUE(other_got.wait_for(1)) << "the new first instance gets later launches";
    EXPECT_EQ(other_got.launches[0].first, (std::vector<std::string>{"third"}));
    EXPECT_EQ(got.launches.size(), 1U);
}

TEST_F(SingleInstanceTest, TheCallbackRunsOnTheMainLoopWithTheLaunch) {
    std::vector<std::string> seen;
    std::atomic<bool> called{false};
    std::thread::id callback_thread;
    std::vector<std::unique_ptr<Facility>> list;
    list.push_back(std::make_unique<SingleInstance>(
        paths(), std::vector<std::string>{"first"}, "/", [&](App&, std::vector<std::string> args, std::string cwd) {
            seen = args;
            seen.push_back(cwd);
            callback_thread = std::this_thread::get_id();
            called = true;
        }));
    Harness harness(std::move(list));
    bool ended = false;
    SingleInstance later(paths(), {"prog", "corvane://x"}, "/w", nullptr, [&ended] { ended = true; });
    ASSERT_TRUE(later.init(harness.app()));
    EXPECT_TRUE(ended) << "the later launch ends after handing over";
    std::thread stopper([&] {
        for (int i = 0; i < 250 && !called; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        harness.app().exit(0);
    });
    EXPECT_EQ(harness.app().run(nullptr), 0);
    stopper.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"prog", "corvane://x", "/w"}));
    EXPECT_EQ(callback_thread, std::this_thread::get_id());
}

TEST(SingleInstanceMessage, RoundTripAndRefusals) {
    const auto text = facilities::encode_launch({"a", "ü \"q\""}, "/c");
    auto back = facilities::decode_launch(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, (std::vector<std::string>{"a", "ü \"q\""}));
    EXPECT_EQ(back->second, "/c");
    for (const char* bad : {"", "[]", R"({"args":"a","cwd":"/"})", R"({"args":[1],"cwd":"/"})", R"({"args":[]})"}) {
        EXPECT_FALSE(facilities::decode_launch(bad)) << bad;
    }
}

}  // namespace
}  // namespace corvane::shell::testing

#pragma once
// One running instance per user. The first instance holds an exclusive lock on a lock file and
// listens on a Unix socket beside it; a later launch finds the lock taken, sends its arguments and
// working directory over the socket, and ends. The kernel drops the lock with its holder, so a
// killed first instance leaves only a stale socket, which the next first instance replaces.

#include <poll.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

using SecondInstanceCallback = std::function<void(App&, std::vector<std::string> args, std::string cwd)>;

struct InstancePaths {
    std::filesystem::path lock;
    std::filesystem::path socket;
};
// In $XDG_RUNTIME_DIR when set, else in a folder of the user's cache; named after `identifier`.
[[nodiscard]] Result<InstancePaths> instance_paths(std::string_view identifier);

// The longest launch message the running instance takes: a command line with a link or two is a
// few kilobytes. A later launch with more is refused by the launching process itself.
inline constexpr std::size_t kMaxLaunchMessage = 256 * 1024;

// The message a later launch sends, and its reading.
[[nodiscard]] std::string encode_launch(const std::vector<std::string>& args, const std::string& cwd);
[[nodiscard]] Result<std::pair<std::vector<std::string>, std::string>> decode_launch(std::string_view text);

// What `acquire` found.
enum class InstanceRole { First, Later };

class SingleInstance final : public Facility {
public:
    // `args` and `cwd` are this launch's, sent on when another instance runs. `on_later_launch`
    // ends this process after the hand-off (the default exits with code 0).
    SingleInstance(InstancePaths paths, std::vector<std::string> args, std::string cwd,
                   SecondInstanceCallback callback, std::function<void()> on_later_launch = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] std::string_view name() const override { return "single-instance"; }
    Result<void> init(App& app) override;
    bool handle(std::string_view, Invocation&, App&) override { return false; }

    // Takes the lock and listens, or hands this launch over. Exposed for tests.
    Result<InstanceRole> acquire(const std::function<void(std::vector<std::string>, std::string)>& deliver);
    // Gives up the lock and the socket (before a restart, so that the new process becomes first).
    void release();
    // Takes the lock back and listens again, for later launches to reach this process (after a
    // restart whose new process could not be started). Nothing is handed over when another
    // process took the lock in the meantime: that is an error, and this process stays without it.
    Result<void> take_back();

    // The listener's poll call, replaced by tests to make it fail.
    using PollCall = int (*)(pollfd*, nfds_t, int);
    void replace_poll_for_tests(PollCall call) { poll_ = call; }

private:
    Result<bool> take_lock();  // false: another process holds it
    Result<void> listen();
    Result<void> hand_over() const;
    void accept_loop(std::function<void(std::vector<std::string>, std::string)> deliver);

    InstancePaths paths_;
    std::vector<std::string> args_;
    std::string cwd_;
    SecondInstanceCallback callback_;
    std::function<void()> on_later_launch_;
    std::function<void(std::vector<std::string>, std::string)> deliver_;
    PollCall poll_ = ::poll;
    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int wake_fd_[2] = {-1, -1};
    std::thread acceptor_;
};

}  // namespace corvane::shell::facilities

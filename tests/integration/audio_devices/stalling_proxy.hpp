#pragma once
// A sound server that stops answering: a TCP front to a real server's socket that relays every
// connection until told to leave the new ones silent (taken, never read or answered), as a
// server does that hangs after it has answered the device list.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace corvane::testing {

class StallingProxy {
public:
    // `upstream` is the server's socket path ("unix:" prefix allowed).
    explicit StallingProxy(std::string upstream);
    ~StallingProxy();
    StallingProxy(const StallingProxy&) = delete;
    StallingProxy& operator=(const StallingProxy&) = delete;

    // What clients set PULSE_SERVER to.
    [[nodiscard]] std::string server() const;
    // From now on a new connection is taken and left silent; those relayed so far go on.
    void stall_new_connections() { stall_new_ = true; }
    [[nodiscard]] int silent_connections() const { return silent_; }

private:
    void run();

    std::string upstream_;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stall_new_{false};
    std::atomic<int> silent_{0};
    std::thread thread_;
};

}  // namespace corvane::testing

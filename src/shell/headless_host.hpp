#pragma once
// The headless host: the same application without windows, driven through two file
// descriptors. Each input line is one JSON value:
//   {"id":1,"cmd":"read_ipc_token","args":{},"window":"main"}   an invocation
//   {"event":"hud:log","payload":{...},"window":"main"}          an event a page emits
// Each output line is a reply ({"id":1,"ok":true,"value":...} or {"id":1,"ok":false,"error":...})
// or an event ({"event":"audio_event","payload":{...}}). End of input is the exit request: the
// host waits for the replies still owed, then exits with code 0.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "shell/host.hpp"

namespace corvane::shell {

class HeadlessHost final : public Host {
public:
    // Reads from `in_fd` and writes to `out_fd`; neither is closed by the host.
    HeadlessHost(int in_fd, int out_fd, std::chrono::milliseconds drain_limit = std::chrono::seconds(30));
    ~HeadlessHost() override;

    void post_main(std::function<void()> job) override;
    void deliver_event(const std::optional<std::string>& target, const std::string& event,
                       const std::string& payload_json) override;
    int run(App& app) override;
    void request_exit(int code) override;

private:
    class LineResponder;

    void read_loop();
    void handle_line(App& app, const std::string& line);
    void write_line(const std::string& line);

    int in_fd_;
    int out_fd_;
    int wake_fd_[2] = {-1, -1};  // wakes the reader when the loop ends
    std::chrono::milliseconds drain_limit_;

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool input_ended_ = false;
    std::optional<int> exit_code_;
    std::shared_ptr<std::atomic<int>> pending_ = std::make_shared<std::atomic<int>>(0);
    std::function<void(const std::string&)> line_handler_;
    std::thread::id main_thread_;
    std::thread reader_;
};

}  // namespace corvane::shell

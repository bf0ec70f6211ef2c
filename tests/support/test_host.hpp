#pragma once
// A Host for tests: main-thread jobs wait in a queue until the test runs them, events and
// replies are recorded.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/host.hpp"

namespace corvane::testing {

struct DeliveredEvent {
    std::optional<std::string> target;
    std::string event;
    std::string payload;
};

class TestHost final : public shell::Host {
public:
    void post_main(std::function<void()> job) override;
    void deliver_event(const std::optional<std::string>& target, const std::string& event,
                       const std::string& payload_json) override;
    int run(shell::App& app) override;
    void request_exit(int code) override;

    // Scripted windows: what exists, where it is, and what was asked of it.
    [[nodiscard]] bool has_window(std::string_view label) const override;
    bool bring_forward(std::string_view label) override;
    [[nodiscard]] std::vector<std::string> window_labels() const override;
    [[nodiscard]] std::optional<shell::WindowGeometry> window_geometry(std::string_view label) const override;
    void apply_window_geometry(std::string_view label, const shell::WindowGeometry& geometry) override;
    [[nodiscard]] std::vector<shell::Rect> monitor_areas() const override { return monitors; }

    std::map<std::string, shell::WindowGeometry, std::less<>> windows;
    std::vector<shell::Rect> monitors;
    std::vector<std::string> brought_forward;

    // Runs queued main-thread jobs until `done` holds or `timeout` passes; returns `done()`.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    [[nodiscard]] std::vector<DeliveredEvent> events() const;
    [[nodiscard]] std::optional<int> exit_code() const;

private:
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<DeliveredEvent> events_;
    std::optional<int> exit_code_;
};

// A responder that keeps the reply for the test to read.
class CapturingResponder final : public shell::Responder {
public:
    CapturingResponder() = default;
    // `on_reply` runs after the reply is kept (from the replying thread).
    explicit CapturingResponder(std::function<void()> on_reply) : on_reply_(std::move(on_reply)) {}
    void reply(shell::Reply r) override;
    [[nodiscard]] std::optional<shell::Reply> get() const;
    [[nodiscard]] int count() const;

private:
    mutable std::mutex mu_;
    std::optional<shell::Reply> reply_;
    int count_ = 0;
    std::function<void()> on_reply_;
};

// An application over a TestHost, with no facilities unless given.
struct TestApp {
    explicit TestApp(shell::CommandHandler commands = {}, std::function<void(shell::Builder&)> configure = {});
    TestHost* host = nullptr;
    std::unique_ptr<shell::App> app;

    // Sends one invocation and waits (pumping main-thread jobs) for its reply.
    shell::Reply call(std::string cmd, Json args = Json::object(), std::string window = "main");
};

}  // namespace corvane::testing

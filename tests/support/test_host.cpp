#include "test_host.hpp"

#include <stdexcept>

namespace corvane::testing {

void TestHost::post_main(std::function<void()> job) {
    {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
    }
    cv_.notify_all();
}

void TestHost::deliver_event(const std::optional<std::string>& target, const std::string& event,
                             const std::string& payload_json) {
    std::lock_guard lock(mu_);
    events_.push_back({target, event, payload_json});
}

int TestHost::run(shell::App&) { throw std::logic_error("tests pump the TestHost themselves"); }

void TestHost::request_exit(int code) {
    std::lock_guard lock(mu_);
    exit_code_ = code;
}

bool TestHost::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        std::function<void()> job;
        {
            std::unique_lock lock(mu_);
            if (!cv_.wait_until(lock, deadline, [&] { return !jobs_.empty(); })) return done();
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

std::vector<DeliveredEvent> TestHost::events() const {
    std::lock_guard lock(mu_);
    return events_;
}

std::optional<int> TestHost::exit_code() const {
    std::lock_guard lock(mu_);
    return exit_code_;
}

void CapturingResponder::reply(shell::Reply r) {
    {
        std::lock_guard lock(mu_);
        ++count_;
        if (!reply_) reply_ = std::move(r);
    }
    if (on_reply_) on_reply_();
}

std::optional<shell::Reply> CapturingResponder::get() const {
    std::lock_guard lock(mu_);
    return reply_;
}

int CapturingResponder::count() const {
    std::lock_guard lock(mu_);
    return count_;
}

bool TestHost::has_window(std::string_view label) const { return windows.find(label) != windows.end(); }

bool TestHost::bring_forward(std::string_view label) {
    if (!has_window(label)) return false;
    brought_forward.emplace_back(label);
    return true;
}

std::vector<std::string> TestHost::window_labels() const {
    std::vector<std::string> out;
    for (const auto& [label, g] : windows) out.push_back(label);
    return out;
}

std::optional<shell::WindowGeometry> TestHost::window_geometry(std::string_view label) const {
    auto it = windows.find(label);
    if (it == windows.end()) return std::nullopt;
    return it->second;
}

void TestHost::apply_window_geometry(std::string_view label, const shell::WindowGeometry& geometry) {
    auto it = windows.find(label);
    if (it != windows.end()) it->second = geometry;
}

TestApp::TestApp(shell::CommandHandler commands, std::function<void(shell::Builder&)> configure) {
    shell::Builder builder;
    builder.invoke_handler(std::move(commands)).runtime_threads(2);
    if (configure) configure(builder);
    auto built = builder.build(config::build_app_context(nullptr), [this]() -> Result<std::unique_ptr<shell::Host>> {
        auto h = std::make_unique<TestHost>();
        host = h.get();
        return h;
    });
    if (!built) throw std::runtime_error(built.error().full());
    app = std::move(*built);
}

shell::Reply TestApp::call(std::string cmd, Json args, std::string window) {
    // A reply from another thread wakes the pump with an empty job.
    auto responder = std::make_shared<CapturingResponder>([h = host] { h->post_main([] {}); });
    shell::Invocation inv;
    inv.cmd = std::move(cmd);
    inv.args = std::move(args);
    inv.window = std::move(window);
    inv.responder = responder;
    host->post_main([this, inv = std::move(inv)]() mutable { app->handle_invocation(std::move(inv)); });
    if (!host->pump_until([&] { return responder->get().has_value(); })) {
        throw std::runtime_error("no reply within the time limit");
    }
    return *responder->get();
}

}  // namespace corvane::testing

#include "shell/headless_host.hpp"

#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "common/json.hpp"
#include "common/log.hpp"
#include "shell/app.hpp"
#include "shell/bridge_protocol.hpp"
#include "shell/headless_line.hpp"

namespace corvane::shell {
namespace {
constexpr std::string_view kTarget = "corvane_hud_lib::shell::headless";
}

// Writes the reply line on the main thread. A responder dropped without replying still answers,
// so that a driver never waits forever for an id.
class HeadlessHost::LineResponder final : public Responder {
public:
    LineResponder(HeadlessHost& host, std::string id_text, std::shared_ptr<std::atomic<int>> pending)
        : host_(host), id_text_(std::move(id_text)), pending_(std::move(pending)) {
        pending_->fetch_add(1);
    }
    ~LineResponder() override {
        if (!replied_.exchange(true)) send(std::unexpected(Json("command ended without a reply")));
    }
    void reply(Reply r) override {
        if (replied_.exchange(true)) {
            log::warn(kTarget, "second reply for invocation {} ignored", id_text_);
            return;
        }
        send(std::move(r));
    }

private:
    void send(Reply r) {
        Json rest = Json::object();
        rest["ok"] = r.has_value();
        if (r) {
            rest["value"] = std::move(*r);
        } else {
            rest["error"] = std::move(r).error();
        }
        // The id goes back as the driver wrote it, whatever number it is. The reply's value is
        // let go as soon as it is text, and the id goes in front of that text in place: a reply
        // of megabytes is held once as a value and once as text, never more.
        auto text = to_compact_sized(rest, reply_text_size_hint(rest) + id_text_.size());
        rest = Json();
        text.replace(0, 1, "{\"id\":" + id_text_ + ",");
        if (std::this_thread::get_id() == host_.main_thread_) {
            // Inline replies go out before the next input line is read, keeping their order.
            host_.write_line(text);
            pending_->fetch_sub(1);
            return;
        }
        host_.post_main([&host = host_, text = std::move(text), pending = pending_] {
            host.write_line(text);
            pending->fetch_sub(1);
        });
    }

    HeadlessHost& host_;
    std::string id_text_;
    std::shared_ptr<std::atomic<int>> pending_;
    std::atomic<bool> replied_{false};
};

HeadlessHost::HeadlessHost(int in_fd, int out_fd, std::chrono::milliseconds drain_limit)
    : in_fd_(in_fd), out_fd_(out_fd), drain_limit_(drain_limit) {
    if (::pipe(wake_fd_) != 0) wake_fd_[0] = wake_fd_[1] = -1;
}

HeadlessHost::~HeadlessHost() {
    if (wake_fd_[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(wake_fd_[1], &c, 1);
    }
    if (reader_.joinable()) reader_.join();
    for (int fd : wake_fd_) {
        if (fd >= 0) ::close(fd);
    }
}

void HeadlessHost::post_main(std::function<void()> job) {
    {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
}

void HeadlessHost::request_exit(int code) {
    {
        std::lock_guard lock(mu_);
        if (!exit_code_) exit_code_ = code;
    }
    cv_.notify_one();
}

void HeadlessHost::write_line(const std::string& line) {
    // The line and its end in one write where the pipe takes them, without copying the line.
    const char newline = '\n';
    std::size_t off = 0;
    const std::size_t total = line.size() + 1;
    while (off < total) {
        iovec parts[2];
        int count = 0;
        if (off < line.size()) parts[count++] = {const_cast<char*>(line.data() + off), line.size() - off};
        parts[count++] = {const_cast<char*>(&newline), 1};
        const auto n = ::writev(out_fd_, parts, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the driver went away; nothing more to tell it
        }
        off += static_cast<std::size_t>(n);
    }
}

void HeadlessHost::deliver_event(const std::optional<std::string>& target, const std::string& event,
                                 const std::string& payload_json) {
    // The payload is spliced in as it was serialised, so its number forms reach the driver intact.
    std::string line = "{\"event\":" + to_compact(Json(event));
    if (target) line += ",\"target\":" + to_compact(Json(*target));
    line += ",\"payload\":" + payload_json + "}";
    write_line(line);
}

void HeadlessHost::read_loop() {
    std::string buffer;
    std::size_t scanned = 0;  // bytes of `buffer` known to hold no line end
    bool skipping = false;    // inside a line already refused for its length
    char chunk[65536];
    for (;;) {
        pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_fd_[0], POLLIN, 0}};
        const int r = ::poll(fds, wake_fd_[0] >= 0 ? 2 : 1, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) return;  // the loop is over
        const auto n = ::read(in_fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        buffer.append(chunk, static_cast<std::size_t>(n));
        // Each byte is looked at once, so a long line costs time in proportion to its length.
        std::size_t start = 0;
        for (auto nl = buffer.find('\n', scanned); nl != std::string::npos; nl = buffer.find('\n', start)) {
            if (skipping) {
                skipping = false;
            } else {
                post_main([this, line = buffer.substr(start, nl - start)]() mutable { line_handler_(line); });
            }
            start = nl + 1;
        }
        buffer.erase(0, start);
        scanned = buffer.size();
        if (!skipping && buffer.size() > kMaxHeadlessLine) {
            skipping = true;
            post_main([this] { write_line(invalid_line_reply(line_too_long_reason())); });
        }
        if (skipping) {
            buffer.clear();
            scanned = 0;
        }
    }
    if (!buffer.empty()) post_main([this, line = std::move(buffer)]() mutable { line_handler_(line); });
    {
        std::lock_guard lock(mu_);
        input_ended_ = true;
    }
    cv_.notify_one();
}

void HeadlessHost::handle_line(App& app, const std::string& raw) {
    auto parsed = parse_headless_line(raw);
    if (!parsed) return write_line(invalid_line_reply(parsed.error()));
    if (auto* call = std::get_if<HeadlessCall>(&*parsed)) {
        Invocation inv;
        inv.cmd = std::move(call->cmd);
        inv.window = std::move(call->window);
        inv.args = std::move(call->args);
        inv.responder = std::make_shared<LineResponder>(*this, std::move(call->id_text), pending_);
        app.handle_invocation(std::move(inv));
    } else if (auto* event = std::get_if<HeadlessEvent>(&*parsed)) {
        app.deliver_page_event(event->target, event->event, event->payload_json);
    }
}

int HeadlessHost::run(App& app) {
    main_thread_ = std::this_thread::get_id();
    line_handler_ = [this, &app](const std::string& line) { handle_line(app, line); };
    reader_ = std::thread([this] { read_loop(); });

    app.report_run_event(RunEvent::Ready);
    if (auto r = app.run_setup(); !r) {
        std::fprintf(stderr, "Failed to setup app: %s\n", r.error().full().c_str());
        return 1;
    }

    std::optional<std::chrono::steady_clock::time_point> drain_deadline;
    int code = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mu_);
            auto drained = [&] { return input_ended_ && pending_->load() == 0; };
            auto ready = [&] { return !jobs_.empty() || exit_code_.has_value() || drained(); };
            if (input_ended_ && !drain_deadline) drain_deadline = std::chrono::steady_clock::now() + drain_limit_;
            if (drain_deadline) {
                if (!cv_.wait_until(lock, *drain_deadline, ready)) {
                    log::warn(kTarget, "exiting with {} replies still owed", pending_->load());
                    break;
                }
            } else {
                cv_.wait(lock, [&] { return ready() || input_ended_; });
            }
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (exit_code_) {
                code = *exit_code_;
                break;
            } else if (drained()) {
                break;
            } else {
                continue;  // input just ended: wait for the replies still owed
            }
        }
        job();
    }

    app.report_run_event(RunEvent::ExitRequested);
    app.report_run_event(RunEvent::Exit);
    // Jobs posted by the exit handlers still run, so their events reach the driver.
    std::deque<std::function<void()>> rest;
    {
        std::lock_guard lock(mu_);
        rest.swap(jobs_);
    }
    for (auto& j : rest) j();
    return code;
}

}  // namespace corvane::shell

#include "facility_harness.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "shell/headless_host.hpp"

namespace corvane::shell::testing {

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

namespace {
// Facilities that work on the runtime reply from one of its threads.
class Captured final : public Responder {
public:
    void reply(Reply r) override {
        std::lock_guard lock(mu_);
        slot_ = std::move(r);
        cv_.notify_all();
    }
    std::optional<Reply> wait(std::chrono::seconds limit) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, limit, [&] { return slot_.has_value(); });
        return std::move(slot_);
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::optional<Reply> slot_;
};
}  // namespace

Harness::Harness(std::vector<std::unique_ptr<Facility>> facilities, CommandHandler commands) {
    EXPECT_EQ(::pipe(in_), 0);
    out_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Builder builder;
    for (auto& f : facilities) builder.facility(std::move(f));
    if (commands) builder.invoke_handler(std::move(commands));
    builder.runtime_threads(1);
    auto app = builder.build(config::build_app_context(nullptr), [this]() -> Result<std::unique_ptr<Host>> {
        return std::make_unique<HeadlessHost>(in_[0], out_);
    });
    EXPECT_TRUE(app) << (app ? "" : app.error().full());
    if (app) app_ = std::move(*app);
}

Harness::~Harness() {
    app_.reset();
    for (int fd : {in_[0], in_[1], out_}) {
        if (fd >= 0) ::close(fd);
    }
}

Reply Harness::call(const std::string& label, const std::string& cmd, Json args) {
    Invocation inv;
    inv.cmd = cmd;
    inv.args = std::move(args);
    inv.window = label;
    auto captured = std::make_shared<Captured>();
    inv.responder = captured;
    app_->handle_invocation(std::move(inv));
    auto reply = captured->wait(std::chrono::seconds(60));
    EXPECT_TRUE(reply.has_value()) << cmd << " did not reply";
    return reply.value_or(std::unexpected(Json("no reply")));
}

}  // namespace corvane::shell::testing

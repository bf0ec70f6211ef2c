#include "facility_harness.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "shell/headless_host.hpp"

namespace corvane::shell::testing {

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

namespace {
class Captured final : public Responder {
public:
    explicit Captured(std::optional<Reply>& slot) : slot_(slot) {}
    void reply(Reply r) override { slot_ = std::move(r); }

private:
    std::optional<Reply>& slot_;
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
    std::optional<Reply> reply;
    Invocation inv;
    inv.cmd = cmd;
    inv.args = std::move(args);
    inv.window = label;
    inv.responder = std::make_shared<Captured>(reply);
    app_->handle_invocation(std::move(inv));
    EXPECT_TRUE(reply.has_value()) << cmd << " did not reply";
    return reply.value_or(std::unexpected(Json("no reply")));
}

}  // namespace corvane::shell::testing

#include "lib/daemon_commands.hpp"

#include "lib/command_error.hpp"
#include "plugins/daemon_spawner/health_state.hpp"
#include "plugins/deep_link/daemon_messages.hpp"

namespace corvane::lib {
namespace {

namespace net = boost::asio;

net::awaitable<shell::Reply> send_one(shell::App& app, Json message) {
    // Every argument named, none left to a default: gcc 12 destroys a braced temporary (a
    // default argument `= {}` is one) in a co_await expression twice.
    const net::any_io_executor executor = app.runtime();
    plugins::deep_link::OneShotSettings settings;
    auto sent = co_await plugins::deep_link::send_to_daemon(executor, std::move(message), std::move(settings));
    if (!sent) co_return std::unexpected(serialize_command_error({sent.error().message(), CommandErrorKind::Ipc}));
    co_return Json(nullptr);
}

}  // namespace

shell::Reply get_daemon_repair_status(const shell::Invocation&, shell::App&) {
    return Json(plugins::daemon_spawner::read_daemon_health());
}

net::awaitable<shell::Reply> request_daemon_logout(shell::Invocation, shell::App& app) {
    co_return co_await send_one(app, plugins::deep_link::logout_message());
}

net::awaitable<shell::Reply> forward_deep_link_to_daemon(shell::Invocation inv, shell::App& app) {
    auto url = arg<std::string>(inv, "url");
    if (!url) co_return std::unexpected(url.error());
    co_return co_await send_one(app, plugins::deep_link::oauth_callback_message(*url));
}

}  // namespace corvane::lib

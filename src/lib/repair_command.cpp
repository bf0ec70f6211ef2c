#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/daemon_commands.hpp"
#include "plugins/daemon_spawner/https_fetch.hpp"
#include "plugins/daemon_spawner/repair.hpp"

namespace corvane::lib {

namespace net = boost::asio;

net::awaitable<shell::Reply> repair_installation(shell::Invocation, shell::App& app) {
    std::string url;
    std::string key;
    if (const auto* config = app.context().config; config != nullptr && config->facility_settings.contains("updater")) {
        const auto& updater = config->facility_settings["updater"];
        if (updater.contains("endpoints") && !updater["endpoints"].empty()) url = updater["endpoints"][0].get<std::string>();
        if (updater.contains("pubkey")) key = updater["pubkey"].get<std::string>();
    }
    const auto settings = plugins::daemon_spawner::program_repair_settings(url, key);
    if (!settings) co_return std::unexpected(Json(settings.error().message()));
    // Downloads take minutes at worst: a thread of its own keeps the runtime's workers free.
    // The HTTP client is set up first, so that its exit handler runs after this thread is gone.
    plugins::daemon_spawner::init_https_fetch();
    static net::thread_pool repair_thread(1);
    // The settings stay in this frame, which outlives the work, and the work holds only their
    // address: gcc 12 destroys a lambda's captures twice when the lambda is made inside a
    // co_await expression, and leaks them when a named one is moved into co_spawn.
    const plugins::daemon_spawner::RepairSettings* s = &*settings;
    auto work = [s]() -> net::awaitable<Result<void>> { co_return plugins::daemon_spawner::repair_installation(*s); };
    const auto done = co_await net::co_spawn(repair_thread, work, net::use_awaitable);
    if (!done) co_return std::unexpected(Json(done.error().message()));
    co_return Json(nullptr);
}

}  // namespace corvane::lib

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "lib/daemon_commands.hpp"
#include "lib/install_jobs.hpp"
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
    auto settings = plugins::daemon_spawner::program_repair_settings(url, key);
    if (!settings) co_return std::unexpected(Json(settings.error().message()));
    const auto jobs = app.state<InstallJobs>();
    if (!jobs) co_return std::unexpected(Json("repairs are not offered by this build"));
    // The job owns its settings: it may outlive this frame when the exit does not wait for it.
    auto owned = std::make_shared<plugins::daemon_spawner::RepairSettings>(std::move(*settings));
    // Captures by reference only, used before the co_await returns: gcc 12 destroys the captures
    // of a lambda made inside a co_await expression twice.
    const auto done = co_await net::async_initiate<decltype(net::use_awaitable), void(Result<void>)>(
        [&jobs, &owned](auto handler) {
            const auto ex = net::get_associated_executor(handler);
            auto shared = std::make_shared<decltype(handler)>(std::move(handler));
            jobs->run([owned] { return plugins::daemon_spawner::repair_installation(*owned); },
                      [ex, shared](Result<void> r) {
                          net::post(ex, [shared, r = std::move(r)]() mutable { (*shared)(std::move(r)); });
                      });
        },
        net::use_awaitable);
    if (!done) co_return std::unexpected(Json(done.error().message()));
    co_return Json(nullptr);
}

}  // namespace corvane::lib

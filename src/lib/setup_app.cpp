#include "lib/setup_app.hpp"

#include "common/env_flags.hpp"
#include "config/build_settings.hpp"
#include "audio/record/retention.hpp"
#include "lib/device_commands.hpp"
#include "lib/events.hpp"
#include "lib/program_log.hpp"
#include "lib/webview_log.hpp"
#include "plugins/daemon_spawner/daemon_lifecycle.hpp"
#include "plugins/daemon_spawner/repair.hpp"
#include "shell/paths.hpp"
#include "shell/facilities/autostart_facility.hpp"
#include "shell/facilities/global_shortcut_facility.hpp"
#include "shell/facilities/log_facility.hpp"
#include "shell/facilities/menu_facility.hpp"
#include "shell/facilities/notification_facility.hpp"
#include "shell/facilities/tray_facility.hpp"
#include "shell/facilities/updater_facility.hpp"

namespace corvane::lib {
namespace {

static_assert(config::build::loopback_http_updates == plugins::daemon_spawner::kLoopbackHttpUpdates,
              "the configuration and the downloads follow one build setting for plain HTTP from loopback");

// The page's updates, through the same signed download and install as installation repair.
class SignedUpdateSource final : public shell::facilities::UpdateSource {
public:
    SignedUpdateSource(plugins::daemon_spawner::RepairSettings settings, std::string running_version)
        : updates_(std::move(settings), std::move(running_version)) {}
    Result<std::optional<shell::facilities::UpdateRelease>> check() override {
        auto offer = updates_.check();
        if (!offer) return std::unexpected(offer.error());
        if (!*offer) return std::optional<shell::facilities::UpdateRelease>{};
        return std::optional<shell::facilities::UpdateRelease>({(*offer)->version, (*offer)->notes});
    }
    Result<void> download() override { return updates_.download(); }
    Result<void> install() override { return updates_.install(); }

private:
    plugins::daemon_spawner::SignedUpdates updates_;
};

}  // namespace

shell::facilities::WindowStateBuilder deny_overlay_window_state(shell::facilities::WindowStateBuilder builder) {
    return std::move(builder.denylist({kOverlayLabels.begin(), kOverlayLabels.end()}));
}

SetupParts default_setup_parts() {
    SetupParts p;
    p.log_dir = shell::app_log_dir;
    p.verbose = log_verbose_enabled();
    p.log = [](shell::App&) { return std::make_unique<shell::facilities::LogFacility>(); };
    p.shortcuts = [](shell::App&) {
        return std::make_unique<shell::facilities::GlobalShortcutFacility>(platform::keybinder_shortcuts());
    };
    p.notifications = [](shell::App& app) {
        const auto* config = app.context().config;
        return std::make_unique<shell::facilities::NotificationFacility>(
            platform::dbus_notifier(config != nullptr ? config->product_name : "Corvane"));
    };
    p.updater = [](shell::App& app) {
        const auto* config = app.context().config;
        const std::string version = config != nullptr ? config->version : "";
        return std::make_unique<shell::facilities::UpdaterFacility>(
            config != nullptr ? config->facility_settings.value("updater", Json::object()) : Json::object(),
            [version](const shell::facilities::UpdaterSettings& s) -> std::shared_ptr<shell::facilities::UpdateSource> {
                auto settings = plugins::daemon_spawner::program_repair_settings(s.endpoints.front(), s.pubkey);
                if (!settings) return nullptr;
                return std::make_shared<SignedUpdateSource>(std::move(*settings), version);
            },
            plugins::daemon_spawner::kLoopbackHttpUpdates);
    };
    p.window_state = [](shell::App&) {
        return deny_overlay_window_state(shell::facilities::WindowStateBuilder(shell::app_config_dir)).build();
    };
    p.autostart = [](shell::App&) { return std::make_unique<shell::facilities::AutostartFacility>(); };
    // The tray shows the menus the page builds with the menu facility.
    auto menus = std::make_shared<shell::facilities::MenuModel>();
    p.menu = [menus](shell::App&) {
        return std::make_unique<shell::facilities::MenuFacility>(menus, platform::gtk_menu_popups());
    };
    p.tray = [menus](shell::App&) {
        return std::make_unique<shell::facilities::TrayFacility>(platform::appindicator_tray(config::build::app_identifier),
                                                                 menus);
    };
    p.exclude_from_capture = exclude_window_from_capture;
    p.start_daemon = plugins::daemon_spawner::spawn_daemon;
    p.prune = [](const std::filesystem::path& dir) { audio::prune_stale_artifacts(dir); };
    return p;
}

Result<void> setup_app(shell::App& app) { return setup_app_with(app, default_setup_parts()); }

Result<void> setup_app_with(shell::App& app, const SetupParts& parts) {
    auto add = [&app](const FacilityFactory& make) -> Result<void> {
        if (!make) return {};
        return app.register_facility(make(app));
    };

    // 1. The program log, then the page's logging calls.
    auto dir = parts.log_dir();
    if (!dir) return std::unexpected(dir.error().context("log directory"));
    if (auto r = install_program_log(*dir, parts.verbose); !r) return r;
    if (auto r = add(parts.log); !r) return r;

    // 2. The web application's log records.
    app.listen(std::string(events::hud_log), forward_webview_log);

    // 3 to 7. The desktop facilities; the first that cannot be registered ends the setup here,
    // before any daemon exists.
    for (const auto* make : {&parts.shortcuts, &parts.notifications, &parts.updater, &parts.window_state,
                             &parts.autostart, &parts.menu, &parts.tray}) {
        if (auto r = add(*make); !r) return r;
    }

    // 8. The overlays out of screen capture where the system can; X11 cannot, which is no error.
    for (const auto label : kOverlayLabels) {
        if (app.host().has_window(label) && parts.exclude_from_capture) (void)parts.exclude_from_capture(label);
    }

    // 9. The daemon; it logs its own failures.
    if (parts.start_daemon) parts.start_daemon(app);

    // 10. Old meeting logs, recordings and rotated logs.
    if (auto logs = parts.log_dir(); logs && parts.prune) parts.prune(*logs);

    return {};
}

}  // namespace corvane::lib

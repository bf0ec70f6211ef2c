#pragma once
// The setup hook: run once by the host when its loop is ready and the windows exist.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "common/error.hpp"
#include "shell/app.hpp"
#include "shell/facilities/window_state_facility.hpp"

namespace corvane::lib {

// The overlays: kept out of the window-state file and out of screen capture.
inline constexpr std::array<std::string_view, 3> kOverlayLabels{"hud", "pill", "notification"};

// The window-state settings with the overlays as the deny-list, so only "main" is remembered.
[[nodiscard]] shell::facilities::WindowStateBuilder deny_overlay_window_state(shell::facilities::WindowStateBuilder builder);

using FacilityFactory = std::function<std::unique_ptr<shell::Facility>(shell::App&)>;

// What the hook is made of. The defaults are the program's; tests replace pieces to drive the
// failure paths and to see the order.
struct SetupParts {
    std::function<Result<std::filesystem::path>()> log_dir;
    bool verbose = false;
    // Steps 1 and 3 to 7 (and the menus and the tray, after them), in that order; an empty slot
    // is skipped.
    FacilityFactory log;
    FacilityFactory shortcuts;
    FacilityFactory notifications;
    FacilityFactory updater;
    FacilityFactory window_state;
    FacilityFactory autostart;
    FacilityFactory menu;
    FacilityFactory tray;
    std::function<Result<void>(std::string_view label)> exclude_from_capture;
    std::function<void(shell::App&)> start_daemon;
    std::function<void(const std::filesystem::path&)> prune;
};

[[nodiscard]] SetupParts default_setup_parts();

// The hook with the program's parts.
Result<void> setup_app(shell::App& app);
Result<void> setup_app_with(shell::App& app, const SetupParts& parts);

}  // namespace corvane::lib

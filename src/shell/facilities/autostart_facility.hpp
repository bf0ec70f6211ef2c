#pragma once
// Launch at login: an XDG autostart entry, "corvane-hud.desktop" under $XDG_CONFIG_HOME/autostart
// (default ~/.config/autostart), whose Exec line is the running program's real path.

#include <filesystem>
#include <functional>
#include <string>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kAutostartEntry = "corvane-hud.desktop";

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
[[nodiscard]] Result<std::filesystem::path> autostart_dir();
// The entry's text for `program`.
[[nodiscard]] std::string autostart_entry_text(const std::filesystem::path& program);
// Whether `text` is an entry the desktop starts: a "Hidden=true" line is the user switching it off.
[[nodiscard]] bool autostart_entry_enabled(std::string_view text);

class AutostartFacility final : public Facility {
public:
    // `dir` and `program` are looked up on each call, so a test can point them elsewhere.
    AutostartFacility(std::function<Result<std::filesystem::path>()> dir = autostart_dir,
                      std::function<std::filesystem::path()> program = nullptr);
    [[nodiscard]] std::string_view name() const override { return "autostart"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

    Result<void> enable() const;
    Result<void> disable() const;
    [[nodiscard]] Result<bool> is_enabled() const;

private:
    std::function<Result<std::filesystem::path>()> dir_;
    std::function<std::filesystem::path()> program_;
};

}  // namespace corvane::shell::facilities

#pragma once
// Window-state persistence: each remembered window's position, size and state in a JSON file
// under the configuration folder, saved on the exit request or when the page asks, restored when
// the facility is registered. Windows on the deny-list are neither saved nor restored.
//
// The file is read as the shell's config files are (`read_config_file`): never waiting on a FIFO,
// and one over the bound is ignored (nothing remembered). What must happen before the program
// goes on (the restore at registration, the save at the exit request) reads it on the main
// thread; the page's own restore and save read and write it on the runtime.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "shell/facility.hpp"
#include "shell/window_geometry.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kWindowStateFile = ".window-state.json";

using WindowStates = std::map<std::string, WindowGeometry, std::less<>>;

// The file's content; a file that is not what this program writes reads as nothing remembered.
[[nodiscard]] WindowStates read_window_states(std::string_view text);
[[nodiscard]] std::string write_window_states(const WindowStates& states);

// `g` as it is when it overlaps one of `monitors`; otherwise moved (and shrunk if need be) onto
// the first, so that a window saved on a monitor since unplugged comes back in reach.
[[nodiscard]] WindowGeometry clamp_onto_monitors(WindowGeometry g, const std::vector<Rect>& monitors);

struct WindowStateSettings {
    std::string filename{kWindowStateFile};
    std::vector<std::string> denylist;
    std::function<Result<std::filesystem::path>()> dir;  // the configuration folder
};

class WindowStateBuilder {
public:
    explicit WindowStateBuilder(std::function<Result<std::filesystem::path>()> dir);
    WindowStateBuilder& denylist(std::vector<std::string> labels);
    [[nodiscard]] const WindowStateSettings& settings() const { return settings_; }
    [[nodiscard]] std::unique_ptr<Facility> build() const;

private:
    WindowStateSettings settings_;
};

class WindowStateFacility final : public Facility {
public:
    explicit WindowStateFacility(WindowStateSettings settings) : settings_(std::move(settings)) {}
    [[nodiscard]] std::string_view name() const override { return "window-state"; }
    Result<void> init(App& app) override;
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
    void on_run_event(App& app, RunEvent event) override;

    // Writes every remembered window's geometry; entries of windows that are gone stay.
    Result<void> save(App& app) const;
    // Puts `label` (every remembered window when empty) where the file says.
    Result<void> restore(App& app, std::string_view label) const;

private:
    [[nodiscard]] bool denied(std::string_view label) const;
    [[nodiscard]] Result<std::filesystem::path> file() const;
    // The file's windows; any thread.
    [[nodiscard]] Result<WindowStates> load() const;
    // The windows that are not denied, as they are now; main thread.
    [[nodiscard]] WindowStates current(App& app) const;
    // `now` over what the file holds, denied labels dropped; any thread.
    [[nodiscard]] Result<void> store(const WindowStates& now) const;
    // Puts `label` (every window when empty) where `states` say; main thread.
    void apply(App& app, const WindowStates& states, std::string_view label) const;

    WindowStateSettings settings_;
};

}  // namespace corvane::shell::facilities

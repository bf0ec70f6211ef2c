#pragma once
// Links of the program's own scheme ("corvane://..."): the scheme is registered with the desktop
// through a .desktop entry, a launch that carries a link delivers it as this facility's event,
// and the page can read the current link.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

inline constexpr std::string_view kDeepLinkEvent = "deep-link:opened";

struct DesktopEntry {
    std::string id;          // "corvane-hud.desktop"
    std::string name;        // shown by the desktop
    std::filesystem::path exec;
    std::vector<std::string> schemes;
};
// The program path as the first word of an Exec line: quoted and escaped as the desktop-entry
// format requires, so that blanks, quotes and "%" in the path reach the program unchanged.
[[nodiscard]] std::string desktop_exec_program(const std::filesystem::path& program);
// The entry's text. Exec quotes the program path as the desktop-entry format requires.
[[nodiscard]] std::string desktop_entry_text(const DesktopEntry& entry);
// Writes the entry into $XDG_DATA_HOME/applications (when it changed) and makes it the default
// handler of each scheme.
[[nodiscard]] Result<std::filesystem::path> register_desktop_entry(const DesktopEntry& entry);

// The links of `args` (the program path first, skipped) that use one of `schemes`.
[[nodiscard]] std::vector<std::string> links_in(const std::vector<std::string>& args,
                                                const std::vector<std::string>& schemes);

class DeepLinkFacility final : public Facility {
public:
    // `register_with_desktop` is off for the headless program.
    DeepLinkFacility(std::vector<std::string> schemes, std::vector<std::string> launch_args, bool register_with_desktop);
    [[nodiscard]] std::string_view name() const override { return "deep-link"; }
    Result<void> init(App& app) override;
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

    // Records links that arrived later (for instance through a second launch) and announces them.
    void open_urls(App& app, std::vector<std::string> urls);

private:
    std::vector<std::string> schemes_;
    std::vector<std::string> launch_args_;
    bool register_;
    std::mutex mu_;
    std::optional<std::vector<std::string>> current_;
};

}  // namespace corvane::shell::facilities

#include "shell/facilities/autostart_facility.hpp"

#include "common/files.hpp"
#include "common/text.hpp"
#include "shell/facilities/deep_link_facility.hpp"

namespace corvane::shell::facilities {
namespace fs = std::filesystem;
namespace {

fs::path running_program() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

template <class T>
void settle(Invocation& inv, const Result<T>& r) {
    if (!r) {
        inv.reject(Json(r.error().full()));
    } else if constexpr (std::is_void_v<T>) {
        inv.resolve(Json(nullptr));
    } else {
        inv.resolve(Json(*r));
    }
}

}  // namespace

Result<fs::path> autostart_dir() {
    std::string value;
    if (text::env_utf8("XDG_CONFIG_HOME", value) && !value.empty() && value.front() == '/') {
        return fs::path(value) / "autostart";
    }
    if (text::env_utf8("HOME", value) && !value.empty()) return fs::path(value) / ".config/autostart";
    return fail("unknown autostart folder: neither XDG_CONFIG_HOME nor HOME is set");
}

std::string autostart_entry_text(const fs::path& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Corvane\n"
           "Exec=" + desktop_exec_program(program) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostart_entry_enabled(std::string_view text) {
    while (!text.empty()) {
        const auto nl = text.find('\n');
        auto line = text.substr(0, nl);
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return true;
}

AutostartFacility::AutostartFacility(std::function<Result<fs::path>()> dir, std::function<fs::path()> program)
    : dir_(std::move(dir)), program_(program ? std::move(program) : running_program) {}

Result<void> AutostartFacility::enable() const {
    auto dir = dir_();
    if (!dir) return std::unexpected(dir.error());
    const auto program = program_();
    if (program.empty()) return fail("cannot tell where the running program is");
    return files::write_atomically(*dir / kAutostartEntry, autostart_entry_text(program));
}

Result<void> AutostartFacility::disable() const {
    auto dir = dir_();
    if (!dir) return std::unexpected(dir.error());
    const auto path = *dir / kAutostartEntry;
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return fail("cannot remove {}: {}", path.string(), ec.message());
    return {};
}

Result<bool> AutostartFacility::is_enabled() const {
    auto dir = dir_();
    if (!dir) return std::unexpected(dir.error());
    const auto path = *dir / kAutostartEntry;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    auto text = files::read_bytes(path);
    if (!text) return std::unexpected(text.error());
    return autostart_entry_enabled(*text);
}

bool AutostartFacility::handle(std::string_view op, Invocation& inv, App&) {
    if (op == "enable") {
        settle(inv, enable());
    } else if (op == "disable") {
        settle(inv, disable());
    } else if (op == "is_enabled") {
        settle(inv, is_enabled());
    } else {
        return false;
    }
    return true;
}

}  // namespace corvane::shell::facilities

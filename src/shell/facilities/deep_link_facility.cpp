#include "shell/facilities/deep_link_facility.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <fstream>

#include "common/files.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "shell/app.hpp"

namespace corvane::shell::facilities {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::deep_link";

std::string quote_exec_arg(const std::string& arg) {
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';  // field codes start with "%"
        out += c;
    }
    return out + "\"";
}

std::filesystem::path applications_dir() {
    std::string value;
    if (text::env_utf8("XDG_DATA_HOME", value) && !value.empty() && value.front() == '/') {
        return std::filesystem::path(value) / "applications";
    }
    return std::filesystem::path(g_get_home_dir()) / ".local/share/applications";
}

}  // namespace

std::string desktop_exec_program(const std::filesystem::path& program) {
    // Within a quoted Exec argument the backslash itself is escaped once more by the key-file format.
    std::string escaped;
    for (char c : quote_exec_arg(program.string())) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string desktop_entry_text(const DesktopEntry& e) {
    std::string mime;
    for (const auto& s : e.schemes) mime += "x-scheme-handler/" + s + ";";
    const std::string escaped = desktop_exec_program(e.exec);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + e.name + "\n"
           "Exec=" + escaped + " %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "StartupWMClass=corvane-hud\n"
           "MimeType=" + mime + "\n";
}

Result<std::filesystem::path> register_desktop_entry(const DesktopEntry& entry) {
    const auto dir = applications_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create {}: {}", dir.string(), ec.message());
    const auto path = dir / entry.id;
    const auto want = desktop_entry_text(entry);
    auto have = files::read_bytes(path);
    if (!have || *have != want) {
        if (auto written = files::write_atomically(path, want); !written) return std::unexpected(written.error());
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (info == nullptr) return fail("the desktop does not accept {}", path.string());
    for (const auto& scheme : entry.schemes) {
        const std::string type = "x-scheme-handler/" + scheme;
        GError* error = nullptr;
        if (!g_app_info_set_as_default_for_type(G_APP_INFO(info), type.c_str(), &error)) {
            std::string why = error ? error->message : "unknown error";
            g_clear_error(&error);
            g_object_unref(info);
            return fail("cannot make {} the handler of {}: {}", entry.id, type, why);
        }
    }
    g_object_unref(info);
    return path;
}

std::vector<std::string> links_in(const std::vector<std::string>& args, const std::vector<std::string>& schemes) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < args.size(); ++i) {
        for (const auto& s : schemes) {
            if (args[i].starts_with(s + "://")) {
                out.push_back(args[i]);
                break;
            }
        }
    }
    return out;
}

DeepLinkFacility::DeepLinkFacility(std::vector<std::string> schemes, std::vector<std::string> launch_args,
                                   bool register_with_desktop)
    : schemes_(std::move(schemes)), launch_args_(std::move(launch_args)), register_(register_with_desktop) {}

Result<void> DeepLinkFacility::init(App& app) {
    if (register_ && !launch_args_.empty()) {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) exe = launch_args_.front();
        auto r = register_desktop_entry({"corvane-hud.desktop", "Corvane", exe, schemes_});
        // A desktop that refuses the entry only costs the links; the program still runs.
        if (!r) log::warn(kTarget, "link scheme not registered: {:#}", r.error());
    }
    auto links = links_in(launch_args_, schemes_);
    if (!links.empty()) open_urls(app, std::move(links));
    return {};
}

void DeepLinkFacility::open_urls(App& app, std::vector<std::string> urls) {
    {
        std::lock_guard lock(mu_);
        current_ = urls;
    }
    app.emit(kDeepLinkEvent, Json(urls));
}

bool DeepLinkFacility::handle(std::string_view op, Invocation& inv, App&) {
    if (op != "get_current") return false;
    std::lock_guard lock(mu_);
    inv.resolve(current_ ? Json(*current_) : Json(nullptr));
    return true;
}

}  // namespace corvane::shell::facilities

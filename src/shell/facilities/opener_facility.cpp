#include "shell/facilities/opener_facility.hpp"

#include <fmt/format.h>

#include "config/grants.hpp"
#include "shell/facilities/path_scope.hpp"
#include "shell/facility_args.hpp"
#include "shell/gio_open.hpp"

namespace corvane::shell::facilities {

OpenerBackend gio_opener() {
    return {open_uri_with_default_app, open_path_with_default_app, reveal_in_file_manager};
}

OpenerFacility::OpenerFacility(OpenerBackend backend, std::function<std::filesystem::path()> download_dir)
    : backend_(std::move(backend)), download_dir_(std::move(download_dir)) {}

bool OpenerFacility::handle(std::string_view op, Invocation& inv, App&) {
    auto finish = [&](const Result<void>& r, std::string_view what) {
        if (r) {
            inv.resolve(Json(nullptr));
        } else {
            inv.reject(Json(fmt::format("failed to open {}: {}", what, r.error().message())));
        }
        return true;
    };
    if (op == "open_url") {
        CORVANE_FACILITY_ARG(url, std::string, inv, "url");
        CORVANE_FACILITY_ARG(with, std::optional<std::string>, inv, "with");
        if (with) {
            inv.reject(Json("opening with a named program is not allowed"));
            return true;
        }
        if (!config::url_open_allowed(url)) {
            inv.reject(Json(fmt::format("Not allowed to open url {}", url)));
            return true;
        }
        return finish(backend_.open_uri(url), url);
    }
    if (op == "open_path") {
        CORVANE_FACILITY_ARG(path, std::string, inv, "path");
        CORVANE_FACILITY_ARG(with, std::optional<std::string>, inv, "with");
        if (with) {
            inv.reject(Json("opening with a named program is not allowed"));
            return true;
        }
        auto resolved = resolve_in_scope(config::scopes().open_path, download_dir_(), std::filesystem::path(path));
        if (!resolved) {
            inv.reject(Json(fmt::format("Not allowed to open path {}", path)));
            return true;
        }
        return finish(backend_.open_path(*resolved), path);
    }
    if (op == "reveal_item_in_dir") {
        std::vector<std::string> paths;
        if (inv.args.contains("paths")) {
            CORVANE_FACILITY_ARG(list, std::vector<std::string>, inv, "paths");
            paths = list;
        } else {
            CORVANE_FACILITY_ARG(one, std::string, inv, "path");
            paths.push_back(one);
        }
        for (const auto& p : paths) {
            std::filesystem::path path(p);
            if (!path.is_absolute()) {
                inv.reject(Json(fmt::format("path must be absolute: {}", p)));
                return true;
            }
            if (auto r = backend_.reveal(path); !r) return finish(r, p);
        }
        inv.resolve(Json(nullptr));
        return true;
    }
    return false;
}

}  // namespace corvane::shell::facilities

#include "shell/facilities/store_facility.hpp"

#include <fstream>

#include <fmt/format.h>

#include "common/files.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {

namespace fs = std::filesystem;

StoreFacility::StoreFacility(DirFn config_dir) : config_dir_(std::move(config_dir)) {}

Result<fs::path> StoreFacility::store_file(const fs::path& dir, std::string_view name) {
    const fs::path rel(name);
    if (name.empty() || rel.is_absolute()) return fail("store path must be relative: {}", name);
    for (const auto& part : rel) {
        if (part == ".." || part == ".") return fail("store path must not contain `.` or `..`: {}", name);
    }
    return dir / rel;
}

Result<void> StoreFacility::read_file(Store& s) {
    std::error_code ec;
    if (!fs::exists(s.file, ec)) {
        s.data = s.defaults;
        return {};
    }
    auto text = files::read_utf8(s.file);
    if (!text) return std::unexpected(text.error());
    auto parsed = parse_json(*text);
    if (!parsed) return fail("{} is not JSON: {}", s.file.string(), parsed.error().message());
    if (!parsed->is_object()) return fail("{} does not hold a JSON object", s.file.string());
    // Later members win, as any JSON reader would take a duplicated key.
    Json data = Json::object();
    for (auto it = parsed->begin(); it != parsed->end(); ++it) data[it.key()] = it.value();
    s.data = std::move(data);
    return {};
}

Result<void> StoreFacility::write_file(const Store& s) {
    return files::write_atomically(s.file, s.data.dump(2));
}

Result<StoreFacility::Store*> StoreFacility::open(std::string_view name, const Json* defaults,
                                                  std::optional<bool> auto_save, bool create) {
    if (auto it = stores_.find(name); it != stores_.end()) return &it->second;
    if (!create) return nullptr;
    auto dir = config_dir_();
    if (!dir) return std::unexpected(dir.error());
    auto file = store_file(*dir, name);
    if (!file) return std::unexpected(file.error());
    Store s;
    s.file = *file;
    if (defaults != nullptr) s.defaults = *defaults;
    s.auto_save = auto_save.value_or(true);
    if (auto r = read_file(s); !r) return std::unexpected(r.error());
    return &stores_.emplace(std::string(name), std::move(s)).first->second;
}

bool StoreFacility::handle(std::string_view op, Invocation& inv, App&) {
    static constexpr std::string_view kOps[] = {"load",  "get_store", "get",     "set",    "has",  "delete", "clear",
                                                "reset", "keys",      "values", "entries", "length", "save", "reload"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    std::lock_guard lock(mu_);
    CORVANE_FACILITY_ARG(path, std::string, inv, "path");
    auto reject = [&](const Error& e) {
        inv.reject(Json(e.message()));
        return true;
    };

    if (op == "get_store") {
        auto s = open(path, nullptr, std::nullopt, false);
        inv.resolve(s && *s ? Json(path) : Json(nullptr));
        return true;
    }
    const Json* defaults = nullptr;
    if (op == "load") {
        if (auto d = inv.args.find("defaults"); d != inv.args.end() && !d->is_null()) {
            if (!d->is_object()) {
                inv.reject(Json("store defaults must be an object"));
                return true;
            }
            defaults = &*d;
        }
    }
    CORVANE_FACILITY_ARG(auto_save, std::optional<bool>, inv, "autoSave");
    auto opened = open(path, defaults, auto_save, true);
    if (!opened) return reject(opened.error());
    Store& s = **opened;

    auto changed = [&]() -> bool {
        if (!s.auto_save) return false;
        if (auto r = write_file(s); !r) {
            reject(r.error());
            return true;
        }
        return false;
    };

    if (op == "load") {
        inv.resolve(Json(path));
    } else if (op == "get") {
        CORVANE_FACILITY_ARG(key, std::string, inv, "key");
        auto it = s.data.find(key);
        inv.resolve(it == s.data.end() ? Json::array({nullptr, false}) : Json::array({*it, true}));
    } else if (op == "set") {
        CORVANE_FACILITY_ARG(key, std::string, inv, "key");
        // "at" names a member inside the key's object: windows that each change one member of a
        // shared object would otherwise read, change and write it back over each other.
        CORVANE_FACILITY_ARG(at, std::optional<std::vector<std::string>>, inv, "at");
        Json* target = &s.data[key];
        if (at) {
            for (const auto& name : *at) {
                if (!target->is_object()) *target = Json::object();
                target = &(*target)[name];
            }
        }
        *target = inv.args.contains("value") ? inv.args.at("value") : Json(nullptr);
        if (!changed()) inv.resolve(Json(nullptr));
    } else if (op == "has") {
        CORVANE_FACILITY_ARG(key, std::string, inv, "key");
        inv.resolve(Json(s.data.contains(key)));
    } else if (op == "delete") {
        CORVANE_FACILITY_ARG(key, std::string, inv, "key");
        const bool removed = s.data.erase(key) > 0;
        if (!removed || !changed()) inv.resolve(Json(removed));
    } else if (op == "clear") {
        s.data = Json::object();
        if (!changed()) inv.resolve(Json(nullptr));
    } else if (op == "reset") {
        s.data = s.defaults;
        if (!changed()) inv.resolve(Json(nullptr));
    } else if (op == "keys" || op == "values" || op == "entries") {
        Json list = Json::array();
        for (auto it = s.data.begin(); it != s.data.end(); ++it) {
            if (op == "keys") list.push_back(it.key());
            else if (op == "values") list.push_back(it.value());
            else list.push_back(Json::array({it.key(), it.value()}));
        }
        inv.resolve(std::move(list));
    } else if (op == "length") {
        inv.resolve(Json(s.data.size()));
    } else if (op == "save") {
        if (auto r = write_file(s); !r) return reject(r.error());
        inv.resolve(Json(nullptr));
    } else {  // reload
        if (auto r = read_file(s); !r) return reject(r.error());
        inv.resolve(Json(nullptr));
    }
    return true;
}

}  // namespace corvane::shell::facilities

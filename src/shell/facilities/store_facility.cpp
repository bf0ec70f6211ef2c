#include "shell/facilities/store_facility.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include <boost/asio/post.hpp>

#include <fmt/format.h>

#include "common/files.hpp"
#include "common/log.hpp"
#include "shell/app.hpp"
#include "shell/facilities/config_file.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::store";

// How long the exit waits for the calls already taken. Each is a read or a write of a file of at
// most a few megabytes.
constexpr auto kExitWait = std::chrono::seconds(5);

// How deep arrays and objects nest in `value`: 0 for a scalar, 1 for an array or object of
// scalars. Counted without recursion, and only until it is past what a store file may hold.
std::size_t nesting_depth(const Json& value) {
    if (!value.is_structured()) return 0;
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    std::size_t deepest = 0;
    while (!pending.empty()) {
        const auto [v, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > kMaxJsonDepth) break;
        for (const auto& child : *v) {
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

// The file's text for `data`, or an error when the reader would not take it back.
Result<std::string> file_text(const Json& data) {
    std::string text = data.dump(2, ' ', false, Json::error_handler_t::replace);
    if (text.size() > kMaxConfigFile) {
        return fail("the store would take {} bytes, more than the {} its file may hold", text.size(), kMaxConfigFile);
    }
    return text;
}

}  // namespace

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
    auto text = read_config_file(s.file, kTarget);
    if (!text) return fail("{} cannot be read: {}", s.file.string(), text.error().message());
    if (!*text) {
        s.data = s.defaults;
        return {};
    }
    auto parsed = parse_json(**text);
    if (!parsed) return fail("{} is not JSON: {}", s.file.string(), parsed.error().message());
    if (!parsed->is_object()) return fail("{} does not hold a JSON object", s.file.string());
    // Later members win, as any JSON reader would take a duplicated key.
    Json data = Json::object();
    for (auto it = parsed->begin(); it != parsed->end(); ++it) data[it.key()] = it.value();
    s.data = std::move(data);
    return {};
}

Result<void> StoreFacility::write_file(const Store& s) {
    auto text = file_text(s.data);
    if (!text) return std::unexpected(std::move(text).error());
    return files::write_atomically(s.file, *text);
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

bool StoreFacility::handle(std::string_view op, Invocation& inv, App& app) {
    static constexpr std::string_view kOps[] = {"load",  "get_store", "get",     "set",    "has",  "delete", "clear",
                                                "reset", "keys",      "values", "entries", "length", "save", "reload"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    enqueue(app, [this, op = std::string(op), inv] {
        try {
            run(op, inv);
        } catch (const std::exception& e) {
            // Never out of a runtime worker: the page gets the reason instead.
            log::error(kTarget, "store call {} failed: {}", op, e.what());
            inv.reject(Json(fmt::format("store call {} failed: {}", op, e.what())));
        }
    });
    return true;
}

void StoreFacility::enqueue(App& app, std::function<void()> call) {
    bool start = false;
    {
        std::lock_guard lock(queue_mu_);
        queue_.push_back(std::move(call));
        start = !std::exchange(draining_, true);
    }
    if (start) boost::asio::post(app.runtime(), [this] { drain(); });
}

void StoreFacility::drain() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(queue_mu_);
            if (queue_.empty()) {
                draining_ = false;
                idle_.notify_all();
                return;
            }
            call = std::move(queue_.front());
            queue_.pop_front();
        }
        call();
    }
}

void StoreFacility::on_run_event(App&, RunEvent event) {
    if (event != RunEvent::ExitRequested) return;
    std::unique_lock lock(queue_mu_);
    if (!idle_.wait_for(lock, kExitWait, [this] { return !draining_ && queue_.empty(); })) {
        log::warn(kTarget, "store calls still running at exit after {} s", kExitWait.count());
    }
}

bool StoreFacility::run(std::string_view op, const Invocation& inv) {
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
            if (nesting_depth(*d) > kMaxJsonDepth) {
                inv.reject(Json(fmt::format("store defaults nest deeper than the {} levels a store file holds",
                                            kMaxJsonDepth)));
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
        const std::size_t names = at ? at->size() : 0;
        if (names > kMaxStoreMemberPath) {
            inv.reject(Json(fmt::format("a member path has at most {} names, not {}", kMaxStoreMemberPath, names)));
            return true;
        }
        Json value = inv.args.contains("value") ? inv.args.at("value") : Json(nullptr);
        // The file nests the store's object, the key's value, the names on the way and the value.
        if (1 + names + nesting_depth(value) > kMaxJsonDepth) {
            inv.reject(Json(fmt::format("the value nests too deep to be stored: a store file holds at most {} levels",
                                        kMaxJsonDepth)));
            return true;
        }
        std::optional<Json> before;
        if (auto it = s.data.find(key); it != s.data.end()) before = *it;
        Json* target = &s.data[key];
        if (at) {
            for (const auto& name : *at) {
                if (!target->is_object()) *target = Json::object();
                target = &(*target)[name];
            }
        }
        *target = std::move(value);
        // A store its file could not give back is not kept, in memory or on disk.
        auto text = file_text(s.data);
        if (!text) {
            if (before) {
                s.data[key] = std::move(*before);
            } else {
                s.data.erase(key);
            }
            return reject(text.error());
        }
        if (s.auto_save) {
            if (auto r = files::write_atomically(s.file, *text); !r) return reject(r.error());
        }
        inv.resolve(Json(nullptr));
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

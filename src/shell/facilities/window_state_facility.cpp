#include "shell/facilities/window_state_facility.hpp"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "common/files.hpp"
#include "common/log.hpp"
#include "shell/app.hpp"
#include "shell/facilities/config_file.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::window_state";

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::optional<WindowGeometry> read_one(const Json& v) {
    if (!v.is_object()) return std::nullopt;
    auto integer = [&v](const char* key) -> std::optional<int> {
        auto it = v.find(key);
        if (it == v.end() || !it->is_number_integer()) return std::nullopt;
        const auto n = it->get<std::int64_t>();
        if (n < -100000 || n > 100000) return std::nullopt;
        return static_cast<int>(n);
    };
    auto flag = [&v](const char* key) {
        auto it = v.find(key);
        return it != v.end() && it->is_boolean() && it->get<bool>();
    };
    const auto x = integer("x"), y = integer("y"), w = integer("width"), h = integer("height");
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    WindowGeometry g;
    g.frame = {*x, *y, *w, *h};
    g.maximized = flag("maximized");
    g.fullscreen = flag("fullscreen");
    auto visible = v.find("visible");
    g.visible = visible == v.end() || !visible->is_boolean() || visible->get<bool>();
    return g;
}

}  // namespace

WindowStates read_window_states(std::string_view text) {
    WindowStates out;
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_object()) return out;
    for (const auto& [label, value] : parsed->items()) {
        if (auto g = read_one(value)) out.insert_or_assign(label, *g);
    }
    return out;
}

std::string write_window_states(const WindowStates& states) {
    Json out = Json::object();
    for (const auto& [label, g] : states) {
        out[label] = Json{{"x", g.frame.x},           {"y", g.frame.y},
                          {"width", g.frame.width},   {"height", g.frame.height},
                          {"maximized", g.maximized}, {"fullscreen", g.fullscreen},
                          {"visible", g.visible}};
    }
    return out.dump(2);
}

WindowGeometry clamp_onto_monitors(WindowGeometry g, const std::vector<Rect>& monitors) {
    if (monitors.empty()) return g;
    if (std::any_of(monitors.begin(), monitors.end(), [&g](const Rect& m) { return overlaps(g.frame, m); })) return g;
    const Rect& m = monitors.front();
    g.frame.width = std::min(g.frame.width, m.width);
    g.frame.height = std::min(g.frame.height, m.height);
    g.frame.x = std::clamp(g.frame.x, m.x, m.x + m.width - g.frame.width);
    g.frame.y = std::clamp(g.frame.y, m.y, m.y + m.height - g.frame.height);
    return g;
}

WindowStateBuilder::WindowStateBuilder(std::function<Result<fs::path>()> dir) { settings_.dir = std::move(dir); }

WindowStateBuilder& WindowStateBuilder::denylist(std::vector<std::string> labels) {
    settings_.denylist = std::move(labels);
    return *this;
}

std::unique_ptr<Facility> WindowStateBuilder::build() const { return std::make_unique<WindowStateFacility>(settings_); }

bool WindowStateFacility::denied(std::string_view label) const {
    return std::find(settings_.denylist.begin(), settings_.denylist.end(), label) != settings_.denylist.end();
}

Result<fs::path> WindowStateFacility::file() const {
    auto dir = settings_.dir();
    if (!dir) return dir;
    return *dir / settings_.filename;
}

Result<void> WindowStateFacility::init(App& app) {
    if (auto r = restore(app, ""); !r) log::warn(kTarget, "window state not restored: {:#}", r.error());
    return {};
}

Result<WindowStates> WindowStateFacility::load() const {
    auto path = file();
    if (!path) return std::unexpected(path.error());
    auto text = read_config_file(*path, kTarget);
    if (!text) return std::unexpected(std::move(text).error().context(fmt::format("cannot read {}", path->string())));
    if (!*text) return WindowStates{};
    return read_window_states(**text);
}

WindowStates WindowStateFacility::current(App& app) const {
    WindowStates now;
    for (const auto& label : app.host().window_labels()) {
        if (denied(label)) continue;
        if (auto g = app.host().window_geometry(label)) now.insert_or_assign(label, *g);
    }
    return now;
}

Result<void> WindowStateFacility::store(const WindowStates& now) const {
    auto path = file();
    if (!path) return std::unexpected(path.error());
    // Windows remembered earlier and not open now keep their entries; a file that cannot be read
    // is replaced.
    WindowStates states = load().value_or(WindowStates{});
    // Overlays that an older file may hold go too: they are placed by the page, not remembered.
    std::erase_if(states, [this](const auto& entry) { return denied(entry.first); });
    for (const auto& [label, g] : now) states.insert_or_assign(label, g);
    return files::write_atomically(*path, write_window_states(states), 0600);
}

void WindowStateFacility::apply(App& app, const WindowStates& states, std::string_view label) const {
    const auto monitors = app.host().monitor_areas();
    for (const auto& [name, g] : states) {
        if (denied(name) || (!label.empty() && name != label)) continue;
        app.host().apply_window_geometry(name, clamp_onto_monitors(g, monitors));
    }
}

Result<void> WindowStateFacility::save(App& app) const { return store(current(app)); }

Result<void> WindowStateFacility::restore(App& app, std::string_view label) const {
    auto states = load();
    if (!states) return std::unexpected(std::move(states).error());
    apply(app, *states, label);
    return {};
}

void WindowStateFacility::on_run_event(App& app, RunEvent event) {
    if (event != RunEvent::ExitRequested) return;
    if (auto r = save(app); !r) log::warn(kTarget, "window state not saved: {:#}", r.error());
}

bool WindowStateFacility::handle(std::string_view op, Invocation& inv, App& app) {
    const auto settle = [](const Invocation& call, const Result<void>& r) {
        if (r) {
            call.resolve(Json(nullptr));
        } else {
            call.reject(Json(r.error().full()));
        }
    };
    if (op == "filename") {
        inv.resolve(Json(settings_.filename));
    } else if (op == "save_window_state") {
        // The windows' places now, on the main thread; the file on the runtime.
        boost::asio::post(app.runtime(), [this, settle, now = current(app), inv] { settle(inv, store(now)); });
    } else if (op == "restore_state") {
        CORVANE_FACILITY_ARG(label, std::string, inv, "label");
        if (denied(label)) {
            inv.reject(Json(fmt::format("window `{}` is not remembered", label)));
            return true;
        }
        boost::asio::post(app.runtime(), [this, &app, settle, label, inv] {
            auto states = load();
            app.post_main([this, &app, settle, label, inv, states = std::move(states)] {
                if (states) apply(app, *states, label);
                settle(inv, states ? Result<void>{} : Result<void>(std::unexpected(states.error())));
            });
        });
    } else {
        return false;
    }
    return true;
}

}  // namespace corvane::shell::facilities

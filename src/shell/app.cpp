#include "shell/app.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "common/log.hpp"
#include "config/grants.hpp"
#include "shell/app_facility.hpp"
#include "shell/event_facility.hpp"

namespace corvane::shell {
namespace {
constexpr std::string_view kTarget = "corvane_hud_lib::shell";
}

std::string_view run_event_name(RunEvent e) {
    switch (e) {
        case RunEvent::Ready: return "ready";
        case RunEvent::ExitRequested: return "exit-requested";
        case RunEvent::Exit: return "exit";
        case RunEvent::WindowEvent: return "window-event";
        case RunEvent::WebviewEvent: return "webview-event";
        case RunEvent::MenuEvent: return "menu-event";
        case RunEvent::TrayEvent: return "tray-event";
        case RunEvent::Resumed: return "resumed";
        case RunEvent::MainEventsCleared: return "main-events-cleared";
    }
    return "unknown";
}

App::App(config::AppContext context, std::unique_ptr<Host> host, StateRegistry state,
         std::vector<std::unique_ptr<Facility>> facilities, CommandHandler commands, SetupHook setup,
         std::size_t runtime_threads)
    : context_(std::move(context)),
      host_(std::move(host)),
      state_(std::move(state)),
      facilities_(std::move(facilities)),
      events_(std::make_unique<EventFacility>()),
      about_(std::make_unique<AppFacility>()),
      commands_(std::move(commands)),
      setup_(std::move(setup)) {
    work_.emplace(runtime_.get_executor());
    if (runtime_threads == 0) {
        runtime_threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4);
    }
    for (std::size_t i = 0; i < runtime_threads; ++i) {
        workers_.emplace_back([this] { runtime_.run(); });
    }
}

App::~App() {
    work_.reset();
    runtime_.stop();
    for (auto& t : workers_) t.join();
}

void App::emit(std::string_view event, const Json& payload) { emit_raw(event, to_compact(payload)); }

void App::emit_raw(std::string_view event, std::string payload_json) {
    host_->post_main([this, event = std::string(event), payload = std::move(payload_json)] {
        deliver_page_event(std::nullopt, event, payload);
    });
}

void App::emit_to(std::string_view label, std::string_view event, const Json& payload) {
    host_->post_main([this, label = std::string(label), event = std::string(event), payload = to_compact(payload)] {
        deliver_page_event(label, event, payload);
    });
}

std::uint64_t App::listen(std::string event, EventListener listener) {
    std::lock_guard lock(listeners_mu_);
    const auto id = next_listener_++;
    listeners_.emplace_back(id, std::move(event), std::move(listener));
    return id;
}

void App::unlisten(std::uint64_t id) {
    std::lock_guard lock(listeners_mu_);
    std::erase_if(listeners_, [id](const auto& l) { return std::get<0>(l) == id; });
}

void App::deliver_page_event(const std::optional<std::string>& target, const std::string& event,
                             const std::string& payload_json) {
    std::vector<EventListener> matching;
    {
        std::lock_guard lock(listeners_mu_);
        for (const auto& [id, name, fn] : listeners_) {
            if (name == event) matching.push_back(fn);
        }
    }
    // Native listeners run outside the lock so that they may listen or unlisten themselves.
    for (const auto& fn : matching) fn(payload_json);
    host_->deliver_event(target, event, payload_json);
}

Facility* App::facility(std::string_view name) {
    for (auto& f : facilities_) {
        if (f->name() == name) return f.get();
    }
    if (events_->name() == name) return events_.get();
    if (about_->name() == name) return about_.get();
    return host_->facility(name);
}

Result<void> App::register_facility(std::unique_ptr<Facility> f) {
    if (auto r = f->init(*this); !r) return std::unexpected(std::move(r).error().context(fmt::format("facility {}", f->name())));
    facilities_.push_back(std::move(f));
    return {};
}

void App::handle_invocation(Invocation inv) {
    if (inv.cmd.starts_with("plugin:")) {
        const std::string_view rest = std::string_view(inv.cmd).substr(7);
        const auto bar = rest.find('|');
        if (bar == std::string_view::npos) {
            inv.reject(Json(fmt::format("invalid facility call `{}`", inv.cmd)));
            return;
        }
        const auto name = rest.substr(0, bar);
        const auto op = rest.substr(bar + 1);
        if (!config::is_allowed(inv.window, name, op)) {
            log::debug(kTarget, "refused {}|{} from window `{}`", name, op, inv.window);
            inv.reject(Json(fmt::format("{}.{} not allowed on window `{}`", name, op, inv.window)));
            return;
        }
        Facility* f = facility(name);
        if (f == nullptr) {
            inv.reject(Json(fmt::format("facility {} not found", name)));
            return;
        }
        if (!f->handle(op, inv, *this)) inv.reject(Json(fmt::format("facility {} has no operation {}", name, op)));
        return;
    }
    if (commands_ && commands_(inv, *this)) return;
    inv.reject(Json(fmt::format("Command {} not found", inv.cmd)));
}

int App::run(RunEventHandler on_run_event) {
    on_run_event_ = std::move(on_run_event);
    return host_->run(*this);
}

Result<void> App::run_setup() {
    if (!setup_) return {};
    auto hook = std::exchange(setup_, nullptr);  // once per process
    return hook(*this);
}

void App::report_run_event(RunEvent e) {
    for (auto& f : facilities_) f->on_run_event(*this, e);
    if (on_run_event_) on_run_event_(*this, e);
}

std::vector<std::string_view> Builder::facility_names() const {
    std::vector<std::string_view> names;
    for (const auto& f : facilities_) names.push_back(f->name());
    return names;
}

Result<std::unique_ptr<App>> Builder::build(config::AppContext context, const HostFactory& make_host) {
    auto host = make_host();
    if (!host) return std::unexpected(std::move(host).error().context("event loop"));
    auto app = std::make_unique<App>(std::move(context), std::move(*host), std::move(state_), std::move(facilities_),
                                     std::move(commands_), std::move(setup_), runtime_threads_);
    for (const auto& f : app->facilities_) {
        if (auto r = f->init(*app); !r) {
            return std::unexpected(std::move(r).error().context(fmt::format("facility {}", f->name())));
        }
    }
    return app;
}

}  // namespace corvane::shell

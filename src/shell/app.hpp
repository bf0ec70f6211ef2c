#pragma once
// The application: managed state, facilities, the command handler, the event bus and the async
// runtime, over an event-loop Host (windows, or the headless host).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include "common/error.hpp"
#include "common/json.hpp"
#include "config/app_config.hpp"
#include "shell/facility.hpp"
#include "shell/host.hpp"
#include "shell/invocation.hpp"
#include "shell/run_event.hpp"

namespace corvane::shell {

class App;

// Returns true when the command was handled (it has replied or will reply).
using CommandHandler = std::function<bool(Invocation&, App&)>;
using SetupHook = std::function<Result<void>(App&)>;
using RunEventHandler = std::function<void(App&, RunEvent)>;
using EventListener = std::function<void(const std::string& payload_json)>;

class StateRegistry {
public:
    template <class T>
    void put(std::shared_ptr<T> value) {
        items_[std::type_index(typeid(T))] = std::move(value);
    }
    template <class T>
    [[nodiscard]] std::shared_ptr<T> get() const {
        auto it = items_.find(std::type_index(typeid(T)));
        if (it == items_.end()) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> items_;
};

class App {
public:
    App(config::AppContext context, std::unique_ptr<Host> host, StateRegistry state,
        std::vector<std::unique_ptr<Facility>> facilities, CommandHandler commands, SetupHook setup,
        std::size_t runtime_threads);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    [[nodiscard]] const config::AppContext& context() const { return context_; }

    template <class T>
    [[nodiscard]] std::shared_ptr<T> state() const {
        return state_.get<T>();
    }

    // Events to the pages and native listeners. Safe from any thread; never waits.
    void emit(std::string_view event, const Json& payload);
    void emit_raw(std::string_view event, std::string payload_json);
    void emit_to(std::string_view label, std::string_view event, const Json& payload);

    // Native listeners; called on the main thread.
    std::uint64_t listen(std::string event, EventListener listener);
    void unlisten(std::uint64_t id);
    // An event that a page emitted: native listeners, then the pages (all, or one label).
    void deliver_page_event(const std::optional<std::string>& target, const std::string& event,
                            const std::string& payload_json);

    // The async runtime that task commands and capture pipelines run on.
    [[nodiscard]] boost::asio::any_io_executor runtime() { return runtime_.get_executor(); }
    void post_main(std::function<void()> job) { host_->post_main(std::move(job)); }

    // Routes one page call: facility calls (after the grants), then the command handler, else
    // the "Command {} not found" rejection. Main thread.
    void handle_invocation(Invocation invocation);

    // Asks the event loop to exit. Safe from any thread.
    void exit(int code) { host_->request_exit(code); }

    // Runs the event loop; returns the exit code. Calls `on_run_event` for every run event.
    int run(RunEventHandler on_run_event);

    // Used by hosts: the setup hook (once, when the loop is ready) and run events.
    Result<void> run_setup();
    void report_run_event(RunEvent e);
    [[nodiscard]] Host& host() { return *host_; }
    Facility* facility(std::string_view name);
    // Adds a facility once the application runs (the setup hook's facilities). Its init runs
    // first; when that fails, the facility is dropped and the error returned. Main thread.
    Result<void> register_facility(std::unique_ptr<Facility> facility);

private:
    friend class Builder;

    config::AppContext context_;
    std::unique_ptr<Host> host_;
    StateRegistry state_;
    std::vector<std::unique_ptr<Facility>> facilities_;
    std::unique_ptr<Facility> events_;  // built in: every host has the event bus
    std::unique_ptr<Facility> about_;   // built in: what the application is, from its configuration
    CommandHandler commands_;
    SetupHook setup_;
    RunEventHandler on_run_event_;

    boost::asio::io_context runtime_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::vector<std::thread> workers_;

    std::mutex listeners_mu_;
    std::uint64_t next_listener_ = 1;
    std::vector<std::tuple<std::uint64_t, std::string, EventListener>> listeners_;
};

using HostFactory = std::function<Result<std::unique_ptr<Host>>()>;

// Collects what the application is built from, in the order the program registers it.
class Builder {
public:
    template <class T>
    Builder& manage(std::shared_ptr<T> value) {
        state_.put(std::move(value));
        return *this;
    }
    Builder& facility(std::unique_ptr<Facility> f) {
        facilities_.push_back(std::move(f));
        return *this;
    }
    Builder& invoke_handler(CommandHandler handler) {
        commands_ = std::move(handler);
        return *this;
    }
    Builder& setup(SetupHook hook) {
        setup_ = std::move(hook);
        return *this;
    }
    Builder& runtime_threads(std::size_t n) {
        runtime_threads_ = n;
        return *this;
    }

    [[nodiscard]] std::vector<std::string_view> facility_names() const;

    // Builds the application: the host, the runtime, then each facility's init in order.
    Result<std::unique_ptr<App>> build(config::AppContext context, const HostFactory& make_host);

private:
    StateRegistry state_;
    std::vector<std::unique_ptr<Facility>> facilities_;
    CommandHandler commands_;
    SetupHook setup_;
    std::size_t runtime_threads_ = 0;
};

}  // namespace corvane::shell

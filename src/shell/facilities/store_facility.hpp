#pragma once
// Key-value stores for the pages: one JSON object per file in the shell's config folder, named by
// a relative path. Changes are written at once (atomically) unless the store was loaded with
// "autoSave": false, in which case "save" writes them. A "set" with "at" (a list of member names)
// replaces one member inside the key's object in one step, making the objects on the way.
//
// Calls run one after another, in the order they came, on the runtime: reading and writing the
// files never holds the main thread. A store file is read as the shell's config files
// are (`read_config_file`): one that is not a regular file is refused, one over the bound is
// ignored for the defaults. Nothing is kept that the file could not hold and give back: a change
// is refused when the file would be larger than that bound, or nest deeper than the JSON reader
// takes.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/json.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

// The most names an "at" path may have. The pages write one member of a key's object, or one
// window's entry inside "windowGeometry": two names.
inline constexpr std::size_t kMaxStoreMemberPath = 8;

class StoreFacility final : public Facility {
public:
    using DirFn = std::function<Result<std::filesystem::path>()>;
    explicit StoreFacility(DirFn config_dir);
    [[nodiscard]] std::string_view name() const override { return "store"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
    // At the exit request, the calls already taken are carried out before the program goes.
    void on_run_event(App& app, RunEvent event) override;

    // The file of a store name: inside the config folder, never outside it.
    [[nodiscard]] static Result<std::filesystem::path> store_file(const std::filesystem::path& dir,
                                                                  std::string_view name);

private:
    struct Store {
        std::filesystem::path file;
        Json data = Json::object();
        Json defaults = Json::object();
        bool auto_save = true;
    };

    // Queues a call; the first call of an empty queue starts a runtime job that works through it.
    void enqueue(App& app, std::function<void()> call);
    void drain();
    // One call, on the runtime; calls never overlap.
    bool run(std::string_view op, const Invocation& invocation);
    Result<Store*> open(std::string_view name, const Json* defaults, std::optional<bool> auto_save, bool create);
    static Result<void> read_file(Store& s);
    static Result<void> write_file(const Store& s);

    DirFn config_dir_;
    // No strand object is kept: it would outlive the runtime it belongs to.
    std::mutex queue_mu_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool draining_ = false;
    std::map<std::string, Store, std::less<>> stores_;
};

}  // namespace corvane::shell::facilities

#pragma once
// Key-value stores for the pages: one JSON object per file in the shell's config folder, named by
// a relative path. Changes are written at once (atomically) unless the store was loaded with
// "autoSave": false, in which case "save" writes them. A "set" with "at" (a list of member names)
// replaces one member inside the key's object in one step, making the objects on the way.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

#include "common/json.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class StoreFacility final : public Facility {
public:
    using DirFn = std::function<Result<std::filesystem::path>()>;
    explicit StoreFacility(DirFn config_dir);
    [[nodiscard]] std::string_view name() const override { return "store"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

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

    Result<Store*> open(std::string_view name, const Json* defaults, std::optional<bool> auto_save, bool create);
    static Result<void> read_file(Store& s);
    static Result<void> write_file(const Store& s);

    DirFn config_dir_;
    std::mutex mu_;
    std::map<std::string, Store, std::less<>> stores_;
};

}  // namespace corvane::shell::facilities

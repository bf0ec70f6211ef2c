#pragma once
// File-system access for the main window, limited to the file-system scope: the download folder
// and the application's own folders. Every read of a file's contents runs on the runtime and its
// reply is posted back, so a slow disk or a large file never holds the windows' main thread.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "shell/facilities/file_range.hpp"
#include "shell/facilities/path_scope.hpp"
#include "shell/facility.hpp"

namespace corvane::shell::facilities {

// The most one "read_file_range" answers. Ranges travel base64-encoded inside the JSON reply,
// so a range costs the page about 4/3 of its size in text; a recording of an hour (about
// 230 MB) is read in a few dozen of them.
inline constexpr std::uint64_t kMaxFileRange = 8U << 20U;

class FsFacility final : public Facility {
public:
    using RootsFn = std::function<ScopeRoots()>;
    explicit FsFacility(RootsFn roots);
    [[nodiscard]] std::string_view name() const override { return "fs"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

    // Open line readers by id, shared with the reads running on the runtime.
    struct Readers {
        std::mutex mu;
        std::uint64_t next = 1;
        std::map<std::uint64_t, std::shared_ptr<LineReader>> open;
    };

private:
    RootsFn roots_;
    std::shared_ptr<Readers> readers_ = std::make_shared<Readers>();
};

}  // namespace corvane::shell::facilities

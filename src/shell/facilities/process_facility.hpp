#pragma once
// Ending and restarting the program from the page.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

// The file this process was started from, as a path (read now: an update replaces the file under
// that path, while /proc/self/exe keeps naming the old one).
[[nodiscard]] std::filesystem::path running_program_path();

class ProcessFacility final : public Facility {
public:
    // `launch_args`: this launch's arguments, program path first, for the restart. `before_restart`
    // runs before the new process starts (it gives up the single-instance lock and stops the
    // daemon); when the new process cannot be started, `after_failed_restart` undoes that, and
    // the page is answered with the error while this process goes on. A restart starts whatever
    // is at `program` then, so that after an installed update the new version runs.
    ProcessFacility(std::vector<std::string> launch_args, std::function<void()> before_restart,
                    std::filesystem::path program = running_program_path(),
                    std::function<void(App&)> after_failed_restart = nullptr);
    [[nodiscard]] std::string_view name() const override { return "process"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::vector<std::string> launch_args_;
    std::function<void()> before_restart_;
    std::function<void(App&)> after_failed_restart_;
    std::filesystem::path program_;
};

// Starts `program` with `args` (argv[0] first), detached; the running file itself when `program`
// is empty.
[[nodiscard]] Result<void> spawn_self(const std::vector<std::string>& args, const std::filesystem::path& program = {});

}  // namespace corvane::shell::facilities

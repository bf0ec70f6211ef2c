#pragma once
// Ending and restarting the program from the page.

#include <functional>
#include <string>
#include <vector>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class ProcessFacility final : public Facility {
public:
    // `launch_args`: this launch's arguments, program path first, for the restart. `before_restart`
    // runs before the new process starts (it gives up the single-instance lock).
    ProcessFacility(std::vector<std::string> launch_args, std::function<void()> before_restart);
    [[nodiscard]] std::string_view name() const override { return "process"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    std::vector<std::string> launch_args_;
    std::function<void()> before_restart_;
};

// Starts the program at /proc/self/exe again with `args` (argv[0] first), detached.
[[nodiscard]] Result<void> spawn_self(const std::vector<std::string>& args);

}  // namespace corvane::shell::facilities

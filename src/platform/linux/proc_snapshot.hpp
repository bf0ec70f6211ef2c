#pragma once
// The process list from /proc.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/process_snapshot.hpp"

namespace corvane::platform::proc {

// The executable's base name from what /proc tells about a process: the target of its "exe"
// link (without the " (deleted)" the kernel adds for a replaced file), else the first word of
// its command line, else its "comm". Any of them may be missing (another user's process, a
// kernel thread, a process that just ended). Empty when none gives a name.
[[nodiscard]] std::string executable_base_name(const std::optional<std::string>& exe_target,
                                               const std::optional<std::string>& cmdline,
                                               const std::optional<std::string>& comm);

class ProcSnapshot final : public ProcessSnapshot {
public:
    explicit ProcSnapshot(std::filesystem::path root = "/proc") : root_(std::move(root)) {}
    [[nodiscard]] Result<std::vector<ProcessEntry>> snapshot() override;

private:
    std::filesystem::path root_;
};

}  // namespace corvane::platform::proc

#pragma once
// The process list from /proc.

#include <chrono>
#include <filesystem>
#include <memory>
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

// The start of a small file, read within `limit`: none when it cannot be read or takes longer.
// A process's command line is read under that process's memory lock, which a process stuck in
// the kernel can hold for as long as it is stuck.
class BoundedReader {
public:
    explicit BoundedReader(std::chrono::milliseconds limit);
    ~BoundedReader();
    BoundedReader(const BoundedReader&) = delete;
    BoundedReader& operator=(const BoundedReader&) = delete;
    [[nodiscard]] std::optional<std::string> read(const std::filesystem::path& path);

private:
    struct Worker;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Worker> worker_;
};

class ProcSnapshot final : public ProcessSnapshot {
public:
    // `cmdline_limit`: how long one command line may take to read; past it the process is named
    // by its "comm".
    explicit ProcSnapshot(std::filesystem::path root = "/proc",
                          std::chrono::milliseconds cmdline_limit = std::chrono::milliseconds(200))
        : root_(std::move(root)), cmdline_reader_(cmdline_limit) {}
    [[nodiscard]] Result<std::vector<ProcessEntry>> snapshot() override;

private:
    std::filesystem::path root_;
    BoundedReader cmdline_reader_;
};

}  // namespace corvane::platform::proc

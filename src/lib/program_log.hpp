#pragma once
// The program log: hud.log in the application log directory, moved aside to a stamped name
// before it passes its size limit, with only the newest few stamped files kept.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <spdlog/sinks/base_sink.h>

#include "common/error.hpp"
#include "common/log.hpp"

namespace corvane::lib {

inline constexpr std::uint64_t kLogMaxBytes = 10ull * 1024 * 1024;
inline constexpr std::size_t kLogKeep = 3;

struct LogFileOptions {
    std::filesystem::path dir;
    std::string base = "hud";
    std::uint64_t max_bytes = kLogMaxBytes;
    std::size_t keep = kLogKeep;
    // The instant a rotation is stamped with (local time); tests fix it to force a name clash.
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
};

// "hud_2026-12-14_16-11-35.log" for `base` "hud", in local time.
[[nodiscard]] std::string rotated_log_name(std::string_view base, std::chrono::system_clock::time_point at);
// True for exactly `base` + "_" + a stamp of that form + ".log".
[[nodiscard]] bool is_rotated_log_name(std::string_view base, std::string_view name);

// Appends whole lines to <dir>/<base>.log. The file is created 0600 and opened close-on-exec, so
// no child (the daemon above all) inherits it. A write that would take it past `max_bytes`, and a
// start that finds it at or past the limit, first move it to its stamped name (".bak" added on a
// clash) and begin a new one; then only the `keep` newest stamped files stay. A rotation that
// fails leaves the record appended to the current file and is tried again at the next write.
class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static Result<std::shared_ptr<RotatingLogSink>> open(LogFileOptions options);
    ~RotatingLogSink() override;

    [[nodiscard]] std::filesystem::path path() const { return options_.dir / (options_.base + ".log"); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    explicit RotatingLogSink(LogFileOptions options) : options_(std::move(options)) {}
    Result<void> open_current();
    bool rotate();
    void drop_old_rotations() const;
    void append(std::string_view bytes);

    LogFileOptions options_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The process-wide sink over the rotating file: our own line format, one write per record.
[[nodiscard]] Result<std::shared_ptr<log::Sink>> open_program_log(LogFileOptions options);

// Resolves and creates the log directory, opens hud.log there (rotating an oversized one) and
// installs it as the process-wide log with the program's levels. A log already installed stays;
// the new one is dropped without error.
Result<void> install_program_log(const std::filesystem::path& dir, bool verbose);

}  // namespace corvane::lib

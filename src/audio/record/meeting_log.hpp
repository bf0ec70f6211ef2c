#pragma once
// The capture's meeting log: a plain-text diary in the application log directory, with a
// header, time-stamped lines and a footer. It holds meeting content, so only the user may read it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/capture_config.hpp"
#include "audio/dsp/meeting_log_sink.hpp"

namespace corvane::audio {

using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// "+HH:MM:SS.mmm" for a time since opening; hours are not wrapped at 24.
[[nodiscard]] std::string elapsed_stamp(std::chrono::nanoseconds since_open);

// The provider line of a capture, when it has one.
[[nodiscard]] std::optional<std::string> provider_line(std::string_view server_url,
                                                       const std::optional<std::string>& provider_config);

class MeetingLog final : public MeetingLogSink {
public:
    // Creates (or truncates) "meeting-<stamp>.log" in `dir` and writes the header and opening
    // lines. Nothing when the file cannot be created.
    [[nodiscard]] static std::unique_ptr<MeetingLog> open(const std::filesystem::path& dir, const CaptureConfig& config,
                                                          std::chrono::system_clock::time_point wall_now,
                                                          SteadyNow steady_now = std::chrono::steady_clock::now);
    ~MeetingLog() override;
    MeetingLog(const MeetingLog&) = delete;
    MeetingLog& operator=(const MeetingLog&) = delete;

    void meeting_log_line(std::string_view text) override;
    void meeting_log_write(std::string_view text);
    void write_footer(std::uint64_t total_bytes, std::uint64_t total_non_silent_bytes, bool ok);

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    MeetingLog(std::FILE* file, std::filesystem::path path, SteadyNow now);

    std::FILE* file_;
    std::filesystem::path path_;
    SteadyNow now_;
    std::chrono::steady_clock::time_point opened_;
};

}  // namespace corvane::audio

#pragma once
// Where pipeline components write the capture's meeting-log lines. The capture's MeetingLog
// implements it; components that write to it take a pointer, null when the capture has no
// meeting log.

#include <string_view>

namespace corvane::audio {

class MeetingLogSink {
public:
    virtual ~MeetingLogSink() = default;
    // One time-stamped line; write errors are the log's own concern.
    virtual void meeting_log_line(std::string_view text) = 0;
};

}  // namespace corvane::audio

#pragma once
// What the log facility emits during one scope, kept in memory; the sink and filter that were in
// place come back when the scope ends.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.hpp"

namespace corvane::testing {

class LogCapture {
public:
    explicit LogCapture(log::LevelFilter filter);
    explicit LogCapture(log::Level level = log::Level::Trace) : LogCapture(log::LevelFilter(level)) {}
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<log::MemorySink::Record> records() const { return sink_->records(); }
    // Messages logged at `level` under `target` or one of its submodules.
    [[nodiscard]] std::vector<std::string> messages(log::Level level, std::string_view target = "") const {
        return sink_->messages(level, target);
    }
    void clear() { sink_->clear(); }

private:
    std::shared_ptr<log::MemorySink> sink_ = std::make_shared<log::MemorySink>();
    std::shared_ptr<log::Sink> previous_sink_;
    log::LevelFilter previous_filter_;
};

}  // namespace corvane::testing

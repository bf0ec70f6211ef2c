#include "log_capture.hpp"

namespace corvane::testing {

LogCapture::LogCapture(log::LevelFilter filter) {
    auto previous = log::replace_for_tests(sink_, std::move(filter));
    previous_sink_ = std::move(previous.first);
    previous_filter_ = std::move(previous.second);
}

LogCapture::~LogCapture() { log::replace_for_tests(std::move(previous_sink_), std::move(previous_filter_)); }

}  // namespace corvane::testing

#include "shell/startup_marks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <fmt/format.h>

#include "common/text.hpp"

namespace corvane::shell {
namespace {

int marks_fd() {
    static const int fd = [] {
        std::string path;
        if (!text::env_utf8("CORVANE_STARTUP_MARKS", path) || path.empty()) return -1;
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    }();
    return fd;
}

}  // namespace

bool startup_marks_enabled() { return marks_fd() >= 0; }

void startup_mark_at(double epoch_ms, std::string_view window, std::string_view event) {
    const int fd = marks_fd();
    if (fd < 0) return;
    // One write per line, so that marks from several threads never interleave.
    const auto line = fmt::format("{:.3f} {} {}\n", epoch_ms, window.empty() ? "-" : window, event);
    (void)!::write(fd, line.data(), line.size());
}

void startup_mark(std::string_view window, std::string_view event) {
    if (marks_fd() < 0) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    startup_mark_at(std::chrono::duration<double, std::milli>(now).count(), window, event);
}

}  // namespace corvane::shell

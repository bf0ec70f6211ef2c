#include "lib/program_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fmt/format.h>
#include <spdlog/logger.h>

#include "common/files.hpp"

namespace corvane::lib {
namespace fs = std::filesystem;
namespace {

// "2026-12-14_16-11-35"
constexpr std::size_t kStampLength = 19;

bool is_stamp(std::string_view s) {
    if (s.size() != kStampLength) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool separator = i == 4 || i == 7 || i == 13 || i == 16;
        if (i == 10) {
            if (c != '_') return false;
        } else if (separator) {
            if (c != '-') return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

spdlog::level::level_enum spdlog_level(log::Level level) {
    switch (level) {
        case log::Level::Error: return spdlog::level::err;
        case log::Level::Warn: return spdlog::level::warn;
        case log::Level::Info: return spdlog::level::info;
        case log::Level::Debug: return spdlog::level::debug;
        case log::Level::Trace: return spdlog::level::trace;
        case log::Level::Off: break;
    }
    return spdlog::level::off;
}

class SpdlogSink final : public log::Sink {
public:
    explicit SpdlogSink(std::shared_ptr<RotatingLogSink> file) : logger_("hud", std::move(file)) {
        logger_.set_level(spdlog::level::trace);
    }
    void write(log::Level level, std::string_view target, std::string_view message) override {
        logger_.log(spdlog_level(level), log::format_line(level, target, message));
    }
    void flush() override { logger_.flush(); }

private:
    spdlog::logger logger_;
};

}  // namespace

std::string rotated_log_name(std::string_view base, std::chrono::system_clock::time_point at) {
    const auto t = std::chrono::system_clock::to_time_t(at);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fmt::format("{}_{:04}-{:02}-{:02}_{:02}-{:02}-{:02}.log", base, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

bool is_rotated_log_name(std::string_view base, std::string_view name) {
    if (!name.starts_with(base) || !name.ends_with(".log")) return false;
    name.remove_prefix(base.size());
    if (!name.starts_with('_')) return false;
    name.remove_prefix(1);
    name.remove_suffix(4);
    return is_stamp(name);
}

Result<std::shared_ptr<RotatingLogSink>> RotatingLogSink::open(LogFileOptions options) {
    std::shared_ptr<RotatingLogSink> sink(new RotatingLogSink(std::move(options)));
    sink->set_pattern("%v");
    if (auto r = sink->open_current(); !r) return std::unexpected(r.error());
    if (sink->size_ >= sink->options_.max_bytes) sink->rotate();
    return sink;
}

RotatingLogSink::~RotatingLogSink() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void> RotatingLogSink::open_current() {
    const auto file = path();
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot open {}: {}", file.string(), files::os_error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail("cannot open {}: {}", file.string(), files::os_error_text(e));
    }
    // A file left by an older build may be readable by others; the log is the user's alone.
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return {};
}

bool RotatingLogSink::rotate() {
    const auto current = path();
    const auto stamped = options_.dir / rotated_log_name(options_.base, options_.clock());
    auto target = stamped;
    // Never over another file: a clash takes ".bak", and a clash with that too waits for the
    // next write, by which time the stamp has usually moved on.
    if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EEXIST) return false;
        target += ".bak";
        if (::renameat2(AT_FDCWD, current.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) return false;
    }
    // Until a new file opens, records keep going to the renamed one: late, never lost.
    if (auto r = open_current(); !r) {
        std::fprintf(stderr, "%s\n", r.error().full().c_str());
        return false;
    }
    drop_old_rotations();
    return true;
}

void RotatingLogSink::drop_old_rotations() const {
    std::vector<std::string> rotated;
    std::error_code ec;
    for (fs::directory_iterator it(options_.dir, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (is_rotated_log_name(options_.base, name)) rotated.push_back(std::move(name));
    }
    if (rotated.size() <= options_.keep) return;
    // Zero-padded stamps sort by time as text.
    std::sort(rotated.begin(), rotated.end());
    for (std::size_t i = 0; i + options_.keep < rotated.size(); ++i) {
        fs::remove(options_.dir / rotated[i], ec);
    }
}

void RotatingLogSink::append(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk: nothing better to do with a log line
        size_ += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (size_ > 0 && size_ + line.size() > options_.max_bytes) rotate();
    append(std::string_view(line.data(), line.size()));
}

void RotatingLogSink::flush_() {
    // Every record is written as it comes; there is no buffer of ours to empty.
}

Result<std::shared_ptr<log::Sink>> open_program_log(LogFileOptions options) {
    auto file = RotatingLogSink::open(std::move(options));
    if (!file) return std::unexpected(file.error());
    return std::make_shared<SpdlogSink>(std::move(*file));
}

Result<void> install_program_log(const fs::path& dir, bool verbose) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create {}: {}", dir.string(), ec.message());
    LogFileOptions options;
    options.dir = dir;
    auto sink = open_program_log(std::move(options));
    if (!sink) return std::unexpected(sink.error());
    (void)log::install(std::move(*sink), log::program_filter(verbose));
    return {};
}

}  // namespace corvane::lib

#include "shell/facilities/file_range.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace corvane::shell::facilities {
namespace {

// Closes the descriptor unless it was handed on.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// O_NONBLOCK so that opening a FIFO does not wait for a writer; the type is checked on the open
// descriptor, so a file swapped for something else after a look at its name is still refused.
Result<void> open_regular(const std::filesystem::path& path, Fd& out, struct stat& st) {
    out.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (out.fd < 0) return fail("{}", std::strerror(errno));
    if (::fstat(out.fd, &st) != 0) return fail("{}", std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    return {};
}

}  // namespace

Result<FileRange> read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length) {
    // Size and bytes from one descriptor, so that both belong to the same file even while it is
    // being replaced.
    Fd fd;
    struct stat st {};
    if (auto opened = open_regular(path, fd, st); !opened) return std::unexpected(opened.error());
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (offset > size) return fail("offset {} is past the end of the file ({} bytes)", offset, size);

    // The size is part of the stamp: modification times are as coarse as the kernel's clock tick,
    // so an append right after a read may keep the time.
    FileRange out{{}, size,
                  fmt::format("{}:{}.{:09}:{}:{}", size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_dev, st.st_ino)};
    // A file that grew since the fstat is read only up to the size reported with the range.
    const auto want = std::min(length, size - offset);
    out.bytes.resize(want);
    std::uint64_t got = 0;
    while (got < want) {
        const auto n = ::pread(fd.fd, out.bytes.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("{}", std::strerror(errno));
        if (n == 0) break;  // shrunk since the fstat
        got += static_cast<std::uint64_t>(n);
    }
    out.bytes.resize(got);
    return out;
}

Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit) {
    Fd fd;
    struct stat st {};
    if (auto opened = open_regular(path, fd, st); !opened) return std::unexpected(opened.error());
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const auto too_large = [limit](std::uint64_t n) {
        return fail("the file is {} bytes, more than the {} bytes a whole-file read answers: read it in ranges "
                    "with read_file_range",
                    n, limit);
    };
    if (size > limit) return too_large(size);
    // Sized once from the fstat, so that the bytes are held in one buffer of the file's size; one
    // byte more tells a file that grew meanwhile.
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > limit) return too_large(out.size());
            out.resize(std::min<std::uint64_t>(out.size() * 2, limit + 1));
        }
        const auto n = ::read(fd.fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("{}", std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) return too_large(got);
    out.resize(got);
    return out;
}

Result<std::shared_ptr<LineReader>> LineReader::open(const std::filesystem::path& path) {
    Fd fd;
    struct stat st {};
    if (auto opened = open_regular(path, fd, st); !opened) return std::unexpected(opened.error());
    return std::shared_ptr<LineReader>(new LineReader(fd.release()));
}

LineReader::~LineReader() { ::close(fd_); }

Result<std::optional<std::string>> LineReader::next(std::size_t max_line) {
    std::lock_guard lock(mu_);
    for (;;) {
        const auto end = buffer_.find('\n');
        if (end != std::string::npos) {
            if (end > max_line) return fail("a line is longer than {} bytes", max_line);
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return std::optional<std::string>(std::move(line));
        }
        if (buffer_.size() > max_line) return fail("a line is longer than {} bytes", max_line);
        if (at_end_) {
            if (buffer_.empty()) return std::optional<std::string>();
            return std::optional<std::string>(std::exchange(buffer_, {}));
        }
        char chunk[65536];
        const auto n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("{}", std::strerror(errno));
        if (n == 0) {
            at_end_ = true;
        } else {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }
}

}  // namespace corvane::shell::facilities

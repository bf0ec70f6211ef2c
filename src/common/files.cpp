#include "common/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "common/text.hpp"

namespace corvane::files {

std::string os_error_text(int errno_value) {
    char buf[256];
    // The GNU strerror_r returns the text, which may or may not be in `buf`.
    const char* text = strerror_r(errno_value, buf, sizeof buf);
    return fmt::format("{} (os error {})", text, errno_value);
}

namespace {

// Reads `fd` to its end and closes it; more than `max_bytes` is an error.
Result<std::string> read_all_and_close(int fd, std::size_t max_bytes) {
    std::string out;
    char chunk[8192];
    for (;;) {
        const auto n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return fail(os_error_text(e));
        }
        if (n == 0) break;
        out.append(chunk, static_cast<std::size_t>(n));
        if (out.size() > max_bytes) {
            ::close(fd);
            return fail("file is larger than {} bytes", max_bytes);
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

Result<std::string> read_bytes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    return read_all_and_close(fd, std::string().max_size());
}

Result<std::string> read_utf8(const std::filesystem::path& path) {
    auto bytes = read_bytes(path);
    if (!bytes) return bytes;
    if (!text::is_valid_utf8(*bytes)) return fail("stream did not contain valid UTF-8");
    return bytes;
}

Result<std::string> read_small_utf8(const std::filesystem::path& path, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(os_error_text(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(os_error_text(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    auto out = read_all_and_close(fd, max_bytes);
    if (out && !text::is_valid_utf8(*out)) return fail("stream did not contain valid UTF-8");
    return out;
}

Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail("cannot create {}: {}", path.parent_path().string(), ec.message());
    const auto parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string tmpl = (parent / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return fail(os_error_text(errno));
    auto give_up = [&](int e) -> Result<void> {
        ::close(fd);
        ::unlink(tmpl.c_str());
        return fail(os_error_text(e));
    };
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return give_up(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return give_up(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return give_up(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return fail(os_error_text(e));
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmpl.c_str());
        return fail(os_error_text(e));
    }
    return {};
}

}  // namespace corvane::files

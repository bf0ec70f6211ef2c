#include "shell/facilities/file_range.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include <fmt/format.h>

namespace corvane::shell::facilities {

Result<FileRange> read_file_range(const std::filesystem::path& path, std::uint64_t offset, std::uint64_t length) {
    // Size and bytes from one descriptor, so that both belong to the same file even while it is
    // being replaced; O_NONBLOCK so that opening a FIFO does not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail("{}", std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("{}", std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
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
        const auto n = ::pread(fd, out.bytes.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("{}", std::strerror(errno));
        if (n == 0) break;  // shrunk since the fstat
        got += static_cast<std::uint64_t>(n);
    }
    out.bytes.resize(got);
    return out;
}

}  // namespace corvane::shell::facilities

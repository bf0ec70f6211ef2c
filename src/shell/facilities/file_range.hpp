#pragma once
// Reading one range of a file for the page, without holding the file open between calls.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/error.hpp"

namespace corvane::shell::facilities {

struct FileRange {
    std::string bytes;   // up to the length asked for; fewer only at the end of the file
    std::uint64_t size;  // the file's size when the range was read
    // Changes when the file is modified or replaced: a reader assembling a file from several
    // ranges compares it to know that they all came from the same contents.
    std::string stamp;
};

// `length` bytes from `offset` of the regular file at `path` (already resolved and in scope).
// An offset past the end is an error; an offset at the end gives no bytes. Anything but a
// regular file is refused without waiting on it (a FIFO never blocks the caller).
[[nodiscard]] Result<FileRange> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                                std::uint64_t length);

}  // namespace corvane::shell::facilities

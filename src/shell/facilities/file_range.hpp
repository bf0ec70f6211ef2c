#pragma once
// Reading files for the page: one range of a file without holding it open between calls, a whole
// file up to a bound, and a text file line by line. Every open is non-blocking and anything but a
// regular file is refused, so that a FIFO or a device in the scope never makes a reader wait.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/error.hpp"

namespace corvane::shell::facilities {

// The most a whole-file read ("read_file", "read_text_file") answers, and the longest line a line
// reader gives. Larger files are read in ranges.
inline constexpr std::uint64_t kMaxWholeFile = 64U << 20U;

struct FileRange {
    std::string bytes;   // up to the length asked for; fewer only at the end of the file
    std::uint64_t size;  // the file's size when the range was read
    // Changes when the file is modified or replaced: a reader assembling a file from several
    // ranges compares it to know that they all came from the same contents.
    std::string stamp;
};

// `length` bytes from `offset` of the regular file at `path` (already resolved and in scope).
// An offset past the end is an error; an offset at the end gives no bytes.
[[nodiscard]] Result<FileRange> read_file_range(const std::filesystem::path& path, std::uint64_t offset,
                                                std::uint64_t length);

// The whole regular file at `path`; one of more than `limit` bytes is refused before anything is
// read (and one that grows past it while it is read fails).
[[nodiscard]] Result<std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t limit);

// A text file read one line at a time, holding its descriptor between lines. Calls may come from
// any thread; they are taken one at a time.
class LineReader {
public:
    [[nodiscard]] static Result<std::shared_ptr<LineReader>> open(const std::filesystem::path& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its "\n", or none at the end. A line longer than `max_line` fails.
    [[nodiscard]] Result<std::optional<std::string>> next(std::size_t max_line);

private:
    explicit LineReader(int fd) : fd_(fd) {}
    std::mutex mu_;
    int fd_;
    std::string buffer_;  // read but not yet handed out
    bool at_end_ = false;
};

}  // namespace corvane::shell::facilities

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::files {

// The system's text for an errno value, with its number: "No such file or directory (os error 2)".
[[nodiscard]] std::string os_error_text(int errno_value);

// The whole file as bytes.
[[nodiscard]] Result<std::string> read_bytes(const std::filesystem::path& path);

// The whole file as UTF-8 text; bytes that are not UTF-8 are an error.
[[nodiscard]] Result<std::string> read_utf8(const std::filesystem::path& path);

// Like read_utf8, for small files another program writes: only a regular file is read (opening
// a FIFO or a device never blocks), and one larger than `max_bytes` is an error.
[[nodiscard]] Result<std::string> read_small_utf8(const std::filesystem::path& path, std::size_t max_bytes);

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so a
// reader sees the old content or the new one, never a part. The file gets `mode`; missing
// parent folders are created.
[[nodiscard]] Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes,
                                            unsigned mode = 0644);

}  // namespace corvane::files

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

// Replaces `path` with `bytes` so that a reader sees the old file or the new one, never a part:
// written beside it with `mode`, flushed, then renamed over it. Creates the parent folders.
[[nodiscard]] Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes,
                                            unsigned mode = 0644);

}  // namespace corvane::files

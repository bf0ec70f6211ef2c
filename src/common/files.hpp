#pragma once

#include <filesystem>
#include <string>

#include "common/error.hpp"

namespace corvane::files {

// The system's text for an errno value, with its number: "No such file or directory (os error 2)".
[[nodiscard]] std::string os_error_text(int errno_value);

// The whole file as bytes.
[[nodiscard]] Result<std::string> read_bytes(const std::filesystem::path& path);

// The whole file as UTF-8 text; bytes that are not UTF-8 are an error.
[[nodiscard]] Result<std::string> read_utf8(const std::filesystem::path& path);

}  // namespace corvane::files

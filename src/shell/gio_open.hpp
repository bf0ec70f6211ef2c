#pragma once
// Opening addresses and files with the desktop's default application, through GIO: no shell and
// no command line are involved, so nothing in the address is ever interpreted as a command.

#include <filesystem>
#include <string_view>

#include "common/error.hpp"

namespace corvane::shell {

[[nodiscard]] Result<void> open_uri_with_default_app(std::string_view uri);
[[nodiscard]] Result<void> open_path_with_default_app(const std::filesystem::path& path);
// Shows the item in the file manager, selected where the file manager supports it.
[[nodiscard]] Result<void> reveal_in_file_manager(const std::filesystem::path& path);

}  // namespace corvane::shell

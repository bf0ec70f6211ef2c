#pragma once
// Content type of an embedded file, from its extension. Text types carry their charset so that
// the page does not guess it.

#include <string_view>

namespace corvane::config {

[[nodiscard]] std::string_view content_type_for(std::string_view path);

// True for files the page runs as scripts: their hashes join the security policy.
[[nodiscard]] bool is_script(std::string_view path);

}  // namespace corvane::config

#pragma once
// Text helpers shared across modules.

#include <string>
#include <string_view>

namespace corvane::text {

// True when `bytes` is well-formed UTF-8 (no overlongs, surrogates or code points past U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Removes leading and trailing characters with the Unicode White_Space property.
// The input must be valid UTF-8.
[[nodiscard]] std::string_view trim(std::string_view utf8);

// The longest prefix of `utf8` of at most `max_bytes` bytes that ends on a character boundary.
[[nodiscard]] std::string_view utf8_prefix(std::string_view utf8, std::size_t max_bytes);

// An environment variable's value when it is set and valid UTF-8.
[[nodiscard]] bool env_utf8(const char* name, std::string& out);

// A URL as the log may show it: credentials before the host, the query and the fragment are
// replaced by "***", since tokens and sign-in codes travel there.
//   "wss://u:p@host/path?token=abc#x" -> "wss://***@host/path?***#***"
[[nodiscard]] std::string url_for_log(std::string_view url);

// `text` with every URL in it ("scheme://" up to a blank, a quote or an angle bracket) passed
// through `url_for_log`: error chains quote the URLs they failed on, and a log line must not
// carry what was in their queries. Text without "://" comes back unchanged.
[[nodiscard]] std::string redact_urls(std::string_view text);

}  // namespace corvane::text

#pragma once
// Where the program may fetch what it installs (update manifests and packages, for updates and
// for repair): HTTPS anywhere, certificates checked; plain HTTP only from this machine's loopback
// interface, and only in builds that allow it (development and test builds, whose stand-in
// update service runs on loopback). A release build never fetches over plain HTTP.

#include <string_view>

namespace corvane::download_url {

// "http://" followed by a literal loopback address (127.0.0.0/8 or [::1]), an optional port and
// a path: nothing a resolver, a proxy or a user-info part could send elsewhere.
[[nodiscard]] bool is_loopback_http(std::string_view url);

// "https://..." with a host, or, when `loopback_http`, is_loopback_http.
[[nodiscard]] bool allowed(std::string_view url, bool loopback_http);

}  // namespace corvane::download_url

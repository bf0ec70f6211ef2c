#pragma once
// The update endpoint's answer: which release it offers for this platform.
//
//   {"version": "0.2.1", "notes": "...",
//    "platforms": {"linux-x86_64": {"url": "https://.../corvane-hud.tar.gz",
//                                   "signature": "<base64 of the minisign signature file>"}}}

#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

inline constexpr std::string_view kUpdatePlatform = "linux-x86_64";

struct UpdateOffer {
    std::string version;
    std::string notes;
    std::string url;
    std::string signature;  // the signature file's text, decoded
};

// None when the manifest offers nothing for this platform; an error when it is not a manifest.
[[nodiscard]] Result<std::optional<UpdateOffer>> parse_update_manifest(std::string_view text);

// Whether release `offered` comes after `running` by semantic-version precedence (build
// metadata ignored; a pre-release before its release). An error when either is not a version.
[[nodiscard]] Result<bool> version_is_newer(std::string_view offered, std::string_view running);

}  // namespace corvane::plugins::daemon_spawner

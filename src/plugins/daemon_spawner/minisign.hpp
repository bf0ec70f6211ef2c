#pragma once
// Checking update packages against the configured minisign public key (Ed25519).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::plugins::daemon_spawner {

struct MinisignKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> public_key{};
};

// `encoded`: the base64 of a public-key file (an "untrusted comment:" line and the key line), as
// the configuration holds it.
[[nodiscard]] Result<MinisignKey> parse_minisign_key(std::string_view encoded);

// `signature_file`: the four lines of a minisign signature (untrusted comment, signature,
// trusted comment, global signature). Both the signature of `message` (plain or prehashed with
// BLAKE2b-512) and the global signature over the trusted comment must verify with `key`.
[[nodiscard]] Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file,
                                           std::string_view message);

// The same check with the message streamed from a file (packages are prehashed).
[[nodiscard]] Result<void> verify_minisign_file(const MinisignKey& key, std::string_view signature_file,
                                                const std::string& path);

}  // namespace corvane::plugins::daemon_spawner

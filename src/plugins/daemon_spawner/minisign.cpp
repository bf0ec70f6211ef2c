#include "plugins/daemon_spawner/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::plugins::daemon_spawner {
namespace {

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
    std::vector<std::uint8_t> out(text.size());
    std::size_t len = 0;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(len);
    return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

struct ParsedSignature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

Result<ParsedSignature> parse_signature(std::string_view file) {
    const auto lines = lines_of(file);
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:")) return fail("malformed package signature");
    auto sig = from_base64(lines[1]);
    if (!sig || sig->size() != 74) return fail("malformed package signature");
    ParsedSignature out;
    if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
        out.prehashed = false;
    } else if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
        out.prehashed = true;
    } else {
        return fail("unsupported package signature algorithm");
    }
    std::copy_n(sig->begin() + 2, 8, out.key_id.begin());
    std::copy_n(sig->begin() + 10, 64, out.signature.begin());
    constexpr std::string_view kTrusted = "trusted comment: ";
    if (!lines[2].starts_with(kTrusted)) return fail("malformed package signature");
    out.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    auto global = from_base64(lines[3]);
    if (!global || global->size() != 64) return fail("malformed package signature");
    std::copy(global->begin(), global->end(), out.global_signature.begin());
    return out;
}

// Everything but the message digest: key id, then the two signatures.
Result<void> check(const MinisignKey& key, const ParsedSignature& sig, const std::uint8_t* signed_bytes,
                   std::size_t signed_len) {
    if (sig.key_id != key.key_id) return fail("the package was signed with another key");
    if (crypto_sign_verify_detached(sig.signature.data(), signed_bytes, signed_len, key.public_key.data()) != 0) {
        return fail("the package signature does not match the configured public key");
    }
    std::vector<std::uint8_t> global(sig.signature.begin(), sig.signature.end());
    global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(), key.public_key.data()) != 0) {
        return fail("the package signature's trusted comment does not verify");
    }
    return {};
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view encoded) {
    if (!ready()) return fail("the signature library did not start");
    auto file = from_base64(encoded);
    if (!file) return fail("the configured public key is not base64");
    const std::string text(file->begin(), file->end());
    const auto lines = lines_of(text);
    if (lines.size() < 2 || !lines[0].starts_with("untrusted comment:")) return fail("malformed public key");
    auto raw = from_base64(lines[1]);
    if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return fail("malformed public key");
    MinisignKey key;
    std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
    std::copy_n(raw->begin() + 10, 32, key.public_key.begin());
    return key;
}

Result<void> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view message) {
    if (!ready()) return fail("the signature library did not start");
    auto sig = parse_signature(signature_file);
    if (!sig) return std::unexpected(sig.error());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
    if (!sig->prehashed) return check(key, *sig, bytes, message.size());
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), bytes, message.size(), nullptr, 0);
    return check(key, *sig, digest.data(), digest.size());
}

Result<void> verify_minisign_file(const MinisignKey& key, std::string_view signature_file, const std::string& path) {
    if (!ready()) return fail("the signature library did not start");
    auto sig = parse_signature(signature_file);
    if (!sig) return std::unexpected(sig.error());
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return fail("cannot read the downloaded package");
    std::vector<std::uint8_t> chunk(1 << 16);
    if (!sig->prehashed) {
        // Plain signatures cover the whole message, which then has to be held at once.
        std::vector<std::uint8_t> all;
        std::size_t n = 0;
        while ((n = std::fread(chunk.data(), 1, chunk.size(), f.get())) > 0) all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        return check(key, *sig, all.data(), all.size());
    }
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f.get())) > 0) crypto_generichash_update(&state, chunk.data(), n);
    if (std::ferror(f.get()) != 0) return fail("cannot read the downloaded package");
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return check(key, *sig, digest.data(), digest.size());
}

}  // namespace corvane::plugins::daemon_spawner

#include "plugins/daemon_spawner/update_manifest.hpp"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/json.hpp"

namespace corvane::plugins::daemon_spawner {

Result<std::optional<UpdateOffer>> parse_update_manifest(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed || !parsed->is_object()) return fail("the update manifest is not a JSON object");
    const auto& m = *parsed;
    if (!m.contains("version") || !m["version"].is_string()) return fail("the update manifest has no version");
    if (!m.contains("platforms") || !m["platforms"].is_object()) return fail("the update manifest has no platforms");
    const auto& platforms = m["platforms"];
    const auto it = platforms.find(std::string(kUpdatePlatform));
    if (it == platforms.end()) return std::optional<UpdateOffer>{};
    const auto& p = *it;
    if (!p.is_object() || !p.contains("url") || !p["url"].is_string() || !p.contains("signature") ||
        !p["signature"].is_string()) {
        return fail("the update manifest's {} entry needs a url and a signature", kUpdatePlatform);
    }
    const auto& encoded = p["signature"].get_ref<const std::string&>();
    if (sodium_init() < 0) return fail("the signature library did not start");
    std::vector<unsigned char> sig(encoded.size());
    std::size_t len = 0;
    if (sodium_base642bin(sig.data(), sig.size(), encoded.data(), encoded.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return fail("the update manifest's signature is not base64");
    }
    UpdateOffer offer;
    offer.version = m["version"].get<std::string>();
    if (m.contains("notes") && m["notes"].is_string()) offer.notes = m["notes"].get<std::string>();
    offer.url = p["url"].get<std::string>();
    offer.signature.assign(sig.begin(), sig.begin() + static_cast<std::ptrdiff_t>(len));
    return std::optional<UpdateOffer>(std::move(offer));
}

namespace {

struct Version {
    std::array<std::uint64_t, 3> core{};
    std::vector<std::string_view> pre;  // empty for a release
};

bool is_number(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        const auto dot = s.find('.');
        out.push_back(s.substr(0, dot));
        if (dot == std::string_view::npos) return out;
        s.remove_prefix(dot + 1);
    }
}

std::optional<Version> parse_version(std::string_view text) {
    text = text.substr(0, text.find('+'));
    Version v;
    const auto dash = text.find('-');
    const auto core = split_dots(text.substr(0, dash));
    if (core.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!is_number(core[i]) || core[i].size() > 18 || (core[i].size() > 1 && core[i][0] == '0')) return std::nullopt;
        v.core[i] = std::stoull(std::string(core[i]));
    }
    if (dash != std::string_view::npos) {
        v.pre = split_dots(text.substr(dash + 1));
        for (auto id : v.pre) {
            const bool ok = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            });
            if (!ok) return std::nullopt;
        }
    }
    return v;
}

// Negative, zero or positive as `a` comes before, with or after `b`.
int compare(const Version& a, const Version& b) {
    if (a.core != b.core) return a.core < b.core ? -1 : 1;
    if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
    for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
        const auto x = a.pre[i], y = b.pre[i];
        if (x == y) continue;
        const bool xn = is_number(x), yn = is_number(y);
        if (xn && yn) return x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : (x < y ? -1 : 1);
        if (xn != yn) return xn ? -1 : 1;  // numbers come before names
        return x < y ? -1 : 1;
    }
    return a.pre.size() == b.pre.size() ? 0 : (a.pre.size() < b.pre.size() ? -1 : 1);
}

}  // namespace

Result<bool> version_is_newer(std::string_view offered, std::string_view running) {
    const auto o = parse_version(offered);
    if (!o) return fail("the offered version `{}` is not a semantic version", offered);
    const auto r = parse_version(running);
    if (!r) return fail("the running version `{}` is not a semantic version", running);
    return compare(*o, *r) > 0;
}

}  // namespace corvane::plugins::daemon_spawner

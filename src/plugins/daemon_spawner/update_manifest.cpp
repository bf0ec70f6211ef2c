#include "plugins/daemon_spawner/update_manifest.hpp"

#include <sodium.h>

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
    offer.url = p["url"].get<std::string>();
    offer.signature.assign(sig.begin(), sig.begin() + static_cast<std::ptrdiff_t>(len));
    return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace corvane::plugins::daemon_spawner

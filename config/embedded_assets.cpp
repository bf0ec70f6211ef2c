#include "config/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "common/log.hpp"
#include "config/app_config.hpp"

namespace corvane::config {
namespace {
constexpr std::string_view kTarget = "corvane_hud_lib::config";
}

EmbeddedAssetProvider::EmbeddedAssetProvider(std::span<const EmbeddedAsset> table,
                                             std::span<const std::string_view> script_hashes)
    : table_(table), hashes_(script_hashes) {}

const EmbeddedAsset* EmbeddedAssetProvider::find(std::string_view path) const {
    auto it = std::lower_bound(table_.begin(), table_.end(), path,
                               [](const EmbeddedAsset& a, std::string_view p) { return a.path < p; });
    if (it == table_.end() || it->path != path) return nullptr;
    return &*it;
}

std::optional<Asset> EmbeddedAssetProvider::get(std::string_view path) const {
    const EmbeddedAsset* entry = find(path);
    // Routes of the single-page application are not files: they load the page.
    if (entry == nullptr) entry = find("/index.html");
    if (entry == nullptr) return std::nullopt;
    Asset asset;
    asset.content_type = std::string(entry->content_type);
    asset.bytes.resize(entry->size);
    std::size_t out_size = asset.bytes.size();
    const auto rc = BrotliDecoderDecompress(entry->brotli_size, entry->brotli, &out_size,
                                            reinterpret_cast<std::uint8_t*>(asset.bytes.data()));
    if (rc != BROTLI_DECODER_RESULT_SUCCESS || out_size != entry->size) {
        log::error(kTarget, "embedded asset {} does not decompress", entry->path);
        return std::nullopt;
    }
    return asset;
}

std::vector<std::string> EmbeddedAssetProvider::paths() const {
    std::vector<std::string> out;
    out.reserve(table_.size());
    for (const auto& a : table_) out.emplace_back(a.path);
    return out;
}

std::vector<std::string> EmbeddedAssetProvider::script_hashes() const {
    std::vector<std::string> out;
    for (const auto& h : hashes_) {
        if (!h.empty()) out.emplace_back(h);
    }
    return out;
}

std::string page_security_policy(const std::vector<std::string>& script_hashes) {
    auto directives = csp_directives();
    for (auto& d : directives) {
        if (d.name != "script-src") continue;
        for (const auto& h : script_hashes) d.sources.push_back("'" + h + "'");
    }
    return format_csp(directives);
}

std::vector<std::pair<std::string, std::string>> page_response_headers(const Asset& asset, const std::string& policy) {
    return {
        {"Content-Type", asset.content_type},
        {"Content-Security-Policy", policy},
        {"Cache-Control", "no-cache"},
        {"X-Content-Type-Options", "nosniff"},
    };
}

}  // namespace corvane::config

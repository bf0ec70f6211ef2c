#pragma once
// The asset provider over the table the build generated from the web application.

#include <memory>
#include <span>
#include <string_view>

#include "config/assets.hpp"
#include "config/embedded_asset.hpp"

namespace corvane::config {

class EmbeddedAssetProvider final : public AssetProvider {
public:
    // `table` must be sorted by path (the generator writes it so) and outlive the provider.
    EmbeddedAssetProvider(std::span<const EmbeddedAsset> table, std::span<const std::string_view> script_hashes);

    [[nodiscard]] std::optional<Asset> get(std::string_view path) const override;
    [[nodiscard]] std::vector<std::string> paths() const override;
    [[nodiscard]] std::vector<std::string> script_hashes() const override;

private:
    [[nodiscard]] const EmbeddedAsset* find(std::string_view path) const;

    std::span<const EmbeddedAsset> table_;
    std::span<const std::string_view> hashes_;
};

// The program's own web application, compiled in.
[[nodiscard]] std::shared_ptr<const AssetProvider> embedded_web_app();

// The policy a page is served with: the configured policy with the scripts' hashes added to
// "script-src".
[[nodiscard]] std::string page_security_policy(const std::vector<std::string>& script_hashes);

// The complete header set of one response. The scheme handler replaces every header, so the
// content type travels in the same set as the policy.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> page_response_headers(const Asset& asset,
                                                                                    const std::string& policy);

}  // namespace corvane::config

#include <span>
#include <string_view>

#include "config/embedded_assets.hpp"

// Written by the build from the build folder's ui-dist (see config/CMakeLists.txt).
std::span<const corvane::config::EmbeddedAsset> corvane_web_app_assets();
std::span<const std::string_view> corvane_web_app_assets_script_hashes();

namespace corvane::config {

std::shared_ptr<const AssetProvider> embedded_web_app() {
    return std::make_shared<EmbeddedAssetProvider>(corvane_web_app_assets(), corvane_web_app_assets_script_hashes());
}

}  // namespace corvane::config

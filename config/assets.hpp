#pragma once
// What the shell needs of the embedded web application.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::config {

struct Asset {
    std::string bytes;
    std::string content_type;
};

class AssetProvider {
public:
    virtual ~AssetProvider() = default;
    // The asset at `path`; an unknown path is answered with "/index.html".
    [[nodiscard]] virtual std::optional<Asset> get(std::string_view path) const = 0;
    [[nodiscard]] virtual std::vector<std::string> paths() const = 0;
    // SHA-256 hashes of the embedded scripts, as "sha256-<base64>".
    [[nodiscard]] virtual std::vector<std::string> script_hashes() const = 0;
};

}  // namespace corvane::config

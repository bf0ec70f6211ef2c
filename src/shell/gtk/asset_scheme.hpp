#pragma once
// Serves the embedded web application on the application's own scheme, each response with the
// page's security policy (scripts' hashes included) in its header set.

#include <memory>

#include <webkit2/webkit2.h>

#include "config/assets.hpp"

namespace corvane::shell::gtk {

// Registers the scheme on `context` and marks it secure and CORS-enabled. The provider is kept
// for the life of the context.
void register_asset_scheme(WebKitWebContext* context, std::shared_ptr<const config::AssetProvider> assets);

}  // namespace corvane::shell::gtk

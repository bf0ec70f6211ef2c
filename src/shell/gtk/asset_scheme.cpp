#include "shell/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "common/log.hpp"
#include "config/embedded_assets.hpp"
#include "shell/bridge_protocol.hpp"

namespace corvane::shell::gtk {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::assets";

struct SchemeState {
    std::shared_ptr<const config::AssetProvider> assets;
    std::string policy;
};

void finish_not_found(WebKitURISchemeRequest* request, const char* path) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s is not part of the application", path);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void handle_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* state = static_cast<const SchemeState*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (uri == nullptr || !is_app_page(uri) || path == nullptr || state->assets == nullptr) {
        finish_not_found(request, path ? path : "");
        return;
    }
    auto asset = state->assets->get(path);
    if (!asset) {
        log::warn(kTarget, "no asset for {}", path);
        finish_not_found(request, path);
        return;
    }
    auto* bytes = new std::string(std::move(asset->bytes));
    GBytes* body = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : config::page_response_headers(*asset, state->policy)) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, std::shared_ptr<const config::AssetProvider> assets) {
    auto* state = new SchemeState{assets, config::page_security_policy(assets ? assets->script_hashes()
                                                                               : std::vector<std::string>{})};
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), handle_request, state,
                                           [](gpointer p) { delete static_cast<SchemeState*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace corvane::shell::gtk

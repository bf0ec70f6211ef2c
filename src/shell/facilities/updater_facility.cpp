#include "shell/facilities/updater_facility.hpp"

#include <glib.h>

#include <boost/asio/post.hpp>

#include "common/download_url.hpp"
#include "shell/app.hpp"

namespace corvane::shell::facilities {
namespace {

// Ed25519 public key as minisign writes it: "Ed", an 8-byte key id, 32 key bytes.
constexpr std::size_t kMinisignKeyBytes = 42;

std::string base64_decode(const std::string& text) {
    gsize n = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &n);
    std::string out(reinterpret_cast<const char*>(bytes), n);
    g_free(bytes);
    return out;
}

bool is_base64(std::string_view s) {
    if (s.empty() || s.size() % 4 != 0) return false;
    for (char c : s) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

Result<UpdaterSettings> read_updater_settings(const Json& v, bool loopback_http) {
    UpdaterSettings s;
    if (!v.is_object() || !v.contains("endpoints") || !v["endpoints"].is_array() || v["endpoints"].empty()) {
        return fail("updater settings need at least one endpoint");
    }
    for (const auto& e : v["endpoints"]) {
        if (!e.is_string() || !download_url::allowed(e.get<std::string>(), loopback_http)) {
            return fail("updater endpoint {} is {}", e.dump(),
                        loopback_http ? "neither an https URL nor plain http on a loopback address" : "not an https URL");
        }
        s.endpoints.push_back(e.get<std::string>());
    }
    if (!v.contains("pubkey") || !v["pubkey"].is_string() || !is_base64(v["pubkey"].get<std::string>())) {
        return fail("updater public key is missing or not base64");
    }
    s.pubkey = v["pubkey"].get<std::string>();
    const auto file = base64_decode(s.pubkey);
    const auto nl = file.find('\n');
    if (nl == std::string::npos) return fail("updater public key is not a minisign key file");
    auto key_line = file.substr(nl + 1);
    while (!key_line.empty() && (key_line.back() == '\n' || key_line.back() == '\r')) key_line.pop_back();
    if (!is_base64(key_line) || base64_decode(key_line).size() != kMinisignKeyBytes ||
        !base64_decode(key_line).starts_with("Ed")) {
        return fail("updater public key is not a minisign Ed25519 key");
    }
    return s;
}

Result<void> UpdaterFacility::init(App&) {
    auto s = read_updater_settings(raw_, loopback_http_);
    if (!s) return std::unexpected(s.error());
    settings_ = std::move(*s);
    if (make_source_) source_ = make_source_(settings_);
    return {};
}

bool UpdaterFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op != "check" && op != "download" && op != "download_and_install" && op != "install") return false;
    if (!source_) {
        inv.reject(Json("updates are not offered by this build"));
        return true;
    }
    if (busy_->exchange(true)) {
        inv.reject(Json("an update is already being checked or installed"));
        return true;
    }
    const auto* config = app.context().config;
    const std::string current = config != nullptr ? config->version : "";
    boost::asio::post(app.runtime(), [source = source_, busy = busy_, inv = inv, op = std::string(op), current] {
        auto reply = [&]() -> std::expected<Json, std::string> {
            if (op == "check") {
                auto release = source->check();
                if (!release) return std::unexpected(release.error().full());
                if (!*release) return Json(nullptr);
                return Json{{"version", (*release)->version}, {"currentVersion", current}, {"body", (*release)->notes}};
            }
            if (op == "download" || op == "download_and_install") {
                if (auto r = source->download(); !r) return std::unexpected(r.error().full());
            }
            if (op == "install" || op == "download_and_install") {
                if (auto r = source->install(); !r) return std::unexpected(r.error().full());
            }
            return Json(nullptr);
        }();
        busy->store(false);
        if (reply) {
            inv.resolve(std::move(*reply));
        } else {
            inv.reject(Json(reply.error()));
        }
    });
    return true;
}

}  // namespace corvane::shell::facilities

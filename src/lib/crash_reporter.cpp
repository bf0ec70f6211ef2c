#include "lib/crash_reporter.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <random>

#include <fmt/format.h>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/text.hpp"
#include "config/app_config.hpp"
#include "lib/targets.hpp"

namespace corvane::lib {
namespace {

bool is_hex(std::string_view s) {
    return s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::mutex g_mu;
std::shared_ptr<CrashReporter> g_reporter;
std::terminate_handler g_previous = nullptr;

[[noreturn]] void on_terminate() {
    std::string what = "terminate called";
    if (auto ex = std::current_exception()) {
        try {
            std::rethrow_exception(ex);
        } catch (const std::exception& e) {
            what = fmt::format("uncaught exception: {}", e.what());
        } catch (...) {
            what = "uncaught exception of unknown type";
        }
    }
    if (auto r = installed_crash_reporter()) (void)r->report_fatal(what);
    std::abort();
}

std::string event_id() {
    std::random_device rd;
    std::uniform_int_distribution<int> d(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[d(rd)];
    return id;
}

bool truthy(const std::string& v) {
    if (v == "1") return true;
    if (v.size() != 4) return false;
    std::string lower;
    for (char c : v) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "true";
}

}  // namespace

std::string CrashEndpoint::store_url() const { return fmt::format("{}://{}/api/{}/store/", scheme, host, project_id); }

Result<CrashEndpoint> parse_crash_endpoint(std::string_view text) {
    const auto bad = [&](std::string_view why) { return fail("invalid crash-report endpoint: {}", why); };
    const auto sep = text.find("://");
    if (sep == std::string_view::npos) return bad("missing scheme");
    CrashEndpoint e;
    e.scheme = std::string(text.substr(0, sep));
    if (e.scheme != "https" && e.scheme != "http") return bad("unsupported scheme");
    auto rest = text.substr(sep + 3);
    const auto at = rest.find('@');
    if (at == std::string_view::npos) return bad("missing public key");
    e.public_key = std::string(rest.substr(0, at));
    if (e.public_key.size() != 32 || !is_hex(e.public_key)) return bad("public key must be 32 hexadecimal digits");
    rest = rest.substr(at + 1);
    const auto slash = rest.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return bad("missing project id");
    e.host = std::string(rest.substr(0, slash));
    e.project_id = std::string(rest.substr(slash + 1));
    if (e.host.find('/') != std::string::npos) return bad("unexpected path");
    if (e.project_id.empty() || e.project_id.find_first_not_of("0123456789") != std::string::npos)
        return bad("project id must be a number");
    return e;
}

const std::string& init_release_name() {
    static std::once_flag once;
    static std::string release;
    std::call_once(once, [] { release = fmt::format("{}@{}", config::package_name, config::package_version); });
    return release;
}

CrashReporterOptions crash_options_from_environment(std::string endpoint, std::string release) {
    CrashReporterOptions o;
    o.endpoint = std::move(endpoint);
    o.release = std::move(release);
    std::string v;
    if (text::env_utf8("CORVANE_CRASH_ENVIRONMENT", v) && !v.empty()) o.environment = v;
    if (text::env_utf8("CORVANE_CRASH_HTTP_PROXY", v) && !v.empty()) o.http_proxy = v;
    if (text::env_utf8("CORVANE_CRASH_HTTPS_PROXY", v) && !v.empty()) o.https_proxy = v;
    if (!o.https_proxy) o.https_proxy = o.http_proxy;
    if (text::env_utf8("CORVANE_CRASH_ACCEPT_INVALID_CERTS", v)) o.accept_invalid_certs = truthy(v);
    return o;
}

CrashReporter::CrashReporter(CrashEndpoint endpoint, CrashReporterOptions options, CrashTransport transport)
    : endpoint_(std::move(endpoint)), options_(std::move(options)), transport_(std::move(transport)) {}

CrashReport CrashReporter::build_report(std::string_view message) const {
    const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    Json body = Json::object();
    body["event_id"] = event_id();
    body["timestamp"] = now;
    body["level"] = "fatal";
    body["platform"] = "native";
    body["logger"] = "corvane_hud_lib";
    body["release"] = options_.release;
    body["environment"] = options_.environment;
    body["message"] = Json{{"formatted", std::string(message)}};
    return CrashReport{
        endpoint_.store_url(),
        fmt::format("X-Crash-Auth: Crash crash_version=7, crash_client={}, crash_key={}", options_.release,
                    endpoint_.public_key),
        to_compact(body),
    };
}

Result<long> CrashReporter::report_fatal(std::string_view message) const {
    auto status = transport_(build_report(message), options_);
    // An ingest that answers with an error status did not take the report.
    if (status && (*status < 200 || *status > 299)) status = fail("crash report: HTTP status {}", *status);
    if (!status) log::error(kLogTarget, "crash report not delivered: {}", status.error().message());
    return status;
}

CrashGuard::CrashGuard(std::shared_ptr<CrashReporter> reporter) : reporter_(std::move(reporter)) {
    std::lock_guard lock(g_mu);
    g_reporter = reporter_;
    g_previous = std::set_terminate(on_terminate);
}

CrashGuard::~CrashGuard() {
    std::lock_guard lock(g_mu);
    std::set_terminate(g_previous);
    g_reporter.reset();
}

Result<std::unique_ptr<CrashGuard>> init_crash_reporter(CrashReporterOptions options, CrashTransport transport) {
    auto endpoint = parse_crash_endpoint(options.endpoint);
    if (!endpoint) return std::unexpected(endpoint.error());
    auto reporter = std::make_shared<CrashReporter>(std::move(*endpoint), std::move(options), std::move(transport));
    return std::make_unique<CrashGuard>(std::move(reporter));
}

std::shared_ptr<CrashReporter> installed_crash_reporter() {
    std::lock_guard lock(g_mu);
    return g_reporter;
}

}  // namespace corvane::lib

#pragma once
// A small crash-report client: fatal errors of the process are sent to the crash-report
// ingest over HTTP(S).
//
// The endpoint is fixed at build time in the service's connection-string form
// "https://<32 hex digits>@<ingest host>/<project id>" and the release is the package's; the
// environment can only set the environment name and the transport:
//   CORVANE_CRASH_ENVIRONMENT            environment name (default "production")
//   CORVANE_CRASH_HTTP_PROXY             proxy for plain HTTP
//   CORVANE_CRASH_HTTPS_PROXY            proxy for HTTPS (falls back to the HTTP proxy)
//   CORVANE_CRASH_ACCEPT_INVALID_CERTS   "1" or "true": skip certificate verification

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.hpp"

namespace corvane::lib {

struct CrashEndpoint {
    std::string scheme;  // "https" (or "http" for local stand-ins)
    std::string public_key;
    std::string host;  // host, with ":port" when one is given
    std::string project_id;

    [[nodiscard]] std::string store_url() const;
};

[[nodiscard]] Result<CrashEndpoint> parse_crash_endpoint(std::string_view text);

struct CrashReporterOptions {
    std::string endpoint;
    std::string release;
    std::string environment = "production";
    std::optional<std::string> http_proxy;
    std::optional<std::string> https_proxy;
    bool accept_invalid_certs = false;
};

// The release text, built once: "corvane-hud@0.1.0".
[[nodiscard]] const std::string& init_release_name();

// Options from the built-in endpoint, the release text and the reporter's own variables.
[[nodiscard]] CrashReporterOptions crash_options_from_environment(std::string endpoint, std::string release);

struct CrashReport {
    std::string url;
    std::string auth_header;
    std::string body;  // JSON
};

// Sends one report; returns the HTTP status or the transport's error.
using CrashTransport = std::function<Result<long>(const CrashReport&, const CrashReporterOptions&)>;
[[nodiscard]] CrashTransport curl_transport();

class CrashReporter {
public:
    CrashReporter(CrashEndpoint endpoint, CrashReporterOptions options, CrashTransport transport);

    // Sends a fatal report for `message` and waits for the answer.
    Result<long> report_fatal(std::string_view message) const;

    [[nodiscard]] const CrashReporterOptions& options() const { return options_; }
    [[nodiscard]] CrashReport build_report(std::string_view message) const;

private:
    CrashEndpoint endpoint_;
    CrashReporterOptions options_;
    CrashTransport transport_;
};

// Keeps the reporter installed (it reports uncaught exceptions) until destroyed.
class CrashGuard {
public:
    explicit CrashGuard(std::shared_ptr<CrashReporter> reporter);
    ~CrashGuard();
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    [[nodiscard]] CrashReporter& reporter() const { return *reporter_; }

private:
    std::shared_ptr<CrashReporter> reporter_;
};

// Initialises the process-wide reporter. An endpoint that does not parse is an error.
[[nodiscard]] Result<std::unique_ptr<CrashGuard>> init_crash_reporter(CrashReporterOptions options,
                                                                      CrashTransport transport = curl_transport());

// The installed reporter, if any (for reporting fatal errors from anywhere).
[[nodiscard]] std::shared_ptr<CrashReporter> installed_crash_reporter();

}  // namespace corvane::lib

#include <curl/curl.h>

#include <mutex>

#include "lib/crash_reporter.hpp"

namespace corvane::lib {
namespace {

size_t discard(char*, size_t size, size_t n, void*) { return size * n; }

}  // namespace

CrashTransport curl_transport() {
    return [](const CrashReport& report, const CrashReporterOptions& options) -> Result<long> {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        CURL* curl = curl_easy_init();
        if (curl == nullptr) return fail("crash report: curl_easy_init failed");
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, report.auth_header.c_str());

        const bool secure = report.url.starts_with("https://");
        // Only the reporter's own proxy settings apply: an empty proxy also turns off the
        // generic proxy variables that libcurl would otherwise read.
        const auto& proxy = secure ? options.https_proxy : options.http_proxy;
        const std::string proxy_url = proxy.value_or("");

        curl_easy_setopt(curl, CURLOPT_URL, report.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, report.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(report.body.size()));
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy_url.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        if (options.accept_invalid_certs) {
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
            curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        }
        const CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) return fail("crash report: {}", curl_easy_strerror(rc));
        return status;
    };
}

}  // namespace corvane::lib

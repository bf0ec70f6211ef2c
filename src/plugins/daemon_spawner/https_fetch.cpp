#include "plugins/daemon_spawner/https_fetch.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "common/download_url.hpp"
#include "common/files.hpp"
#include "common/text.hpp"

namespace corvane::plugins::daemon_spawner {
namespace {

// Set once by the exit; every transfer under way ends at its next progress call, and none starts.
std::atomic<bool> g_cancelled{false};

constexpr std::string_view kCancelled = "the download was cancelled: the program is exiting";

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return g_cancelled.load() ? 1 : 0; }

struct Sink {
    std::size_t max_bytes = 0;
    std::size_t received = 0;
    bool too_big = false;
    std::string* text = nullptr;  // one of these two
    int fd = -1;
    bool write_failed = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->received + n > sink->max_bytes) {
        sink->too_big = true;
        return 0;  // ends the transfer
    }
    sink->received += n;
    if (sink->text != nullptr) {
        sink->text->append(data, n);
        return n;
    }
    std::size_t done = 0;
    while (done < n) {
        const auto w = ::write(sink->fd, data + done, n - done);
        if (w < 0) {
            sink->write_failed = true;
            return 0;
        }
        done += static_cast<std::size_t>(w);
    }
    return n;
}

Result<long> run(const std::string& url, const FetchLimits& limits, Sink& sink) {
    if (!download_url::allowed(url, limits.loopback_http)) {
        return fail("{} is {}", text::url_for_log(url),
                    limits.loopback_http ? "neither an https URL nor plain http on a loopback address" : "not an https URL");
    }
    if (g_cancelled.load()) return fail("{}", kCancelled);
    const bool plain = !url.starts_with("https://");
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("cannot start an HTTP transfer");
    CURL* c = curl.get();
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // What is downloaded here gets installed: verified HTTPS, whatever else is configured; a
    // loopback address over plain HTTP (checked above) goes straight there, never to a proxy.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, plain ? "http" : "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    if (plain) curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (limits.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, limits.ca_file->c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // Called about once a second even while nothing arrives, so a cancel ends a stalled transfer.
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_ABORTED_BY_CALLBACK) return fail("{}", kCancelled);
    if (sink.too_big || rc == CURLE_FILESIZE_EXCEEDED) return fail("the download is larger than {} bytes", limits.max_bytes);
    if (sink.write_failed) return fail("cannot store the download");
    if (rc != CURLE_OK) return fail("{}", error[0] != '\0' ? error : curl_easy_strerror(rc));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

}  // namespace

void cancel_transfers() { g_cancelled.store(true); }

void init_https_fetch() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<FetchedText> fetch_text(const std::string& url, const FetchLimits& limits) {
    FetchedText out;
    Sink sink;
    sink.max_bytes = limits.max_bytes;
    sink.text = &out.body;
    auto status = run(url, limits, sink);
    if (!status) return std::unexpected(status.error());
    out.status = *status;
    return out;
}

Result<void> fetch_to_file(const std::string& url, const std::filesystem::path& dest, const FetchLimits& limits) {
    const int fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return fail("cannot store the download: {}", files::os_error_text(errno));
    Sink sink;
    sink.max_bytes = limits.max_bytes;
    sink.fd = fd;
    auto status = run(url, limits, sink);
    const bool closed = ::close(fd) == 0;
    if (!status) return std::unexpected(status.error());
    if (*status != 200) return fail("the package download answered HTTP {}", *status);
    if (!closed) return fail("cannot store the download");
    return {};
}

}  // namespace corvane::plugins::daemon_spawner

#include "cloud_stand_in.hpp"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace corvane::testing {
namespace {

std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t gather(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

std::vector<std::string> command(const std::string& main_js, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"node", main_js, "--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

CloudStandIn::CloudStandIn(const std::string& main_js, const std::filesystem::path& dir, const std::vector<std::string>& args)
    : log_(dir / "cloud.log"), child_(command(main_js, args), environment_with({}), log_.string()) {
    const std::string mark = "listening on http://127.0.0.1:";
    for (int i = 0; i < 1200 && port_.empty(); ++i) {
        const auto text = text_of(log_);
        if (const auto at = text.find(mark); at != std::string::npos && text.find('\n', at) != std::string::npos) {
            port_ = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

std::string CloudStandIn::log() const { return text_of(log_); }

Json CloudStandIn::control(const std::string& method, const std::string& path, const Json& body) const {
    std::string out;
    CURL* curl = curl_easy_init();
    const std::string address = url("/__dev/" + path);
    const std::string text = body.is_null() ? "" : body.dump();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!body.is_null()) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, gather);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    const auto rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || out.empty()) return nullptr;
    return parse_json(out).value_or(nullptr);
}

}  // namespace corvane::testing

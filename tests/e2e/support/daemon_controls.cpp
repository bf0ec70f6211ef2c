#include "daemon_controls.hpp"

#include <curl/curl.h>

namespace corvane::e2e {
namespace {

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

int daemon_control_port(testing::StandIn& daemon) {
    const std::string mark = "control on 127.0.0.1:";
    int port = 0;
    (void)testing::eventually([&] {
        const auto text = daemon.output();
        const auto at = text.find(mark);
        if (at != std::string::npos) port = std::stoi(text.substr(at + mark.size()));
        return port != 0;
    });
    return port;
}

Json daemon_control(int port, const std::string& name, const Json& body) {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + name;
    const std::string text = body.dump();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return Json{{"error", curl_easy_strerror(rc)}};
    return Json::parse(answer, nullptr, false);
}

}  // namespace corvane::e2e

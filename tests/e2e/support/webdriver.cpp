#include "webdriver.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace corvane::e2e {
namespace {

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

WebDriver::WebDriver(int port) : base_("http://127.0.0.1:" + std::to_string(port)) {}

void WebDriver::wait_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

Json WebDriver::request(const std::string& method, const std::string& path, const Json* body) {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = base_ + path;
    const std::string payload = body ? to_compact(*body) : std::string();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    if (body) curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return Json{{"error", std::string("http: ") + curl_easy_strerror(rc)}};
    auto parsed = parse_json(answer);
    if (!parsed || !parsed->is_object() || !parsed->contains("value")) return Json{{"error", "bad answer: " + answer}};
    return (*parsed)["value"];
}

bool WebDriver::start_session(const Json& capabilities, std::string& error) {
    // The driver may need a moment before it listens.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Json body{{"capabilities", capabilities}};
        auto v = request("POST", "/session", &body);
        if (v.is_object() && v.contains("sessionId")) {
            session_ = v["sessionId"].get<std::string>();
            return true;
        }
        error = to_compact(v);
        if (!error.starts_with("{\"error\":\"http:")) return false;
        wait_a_little();
    }
    return false;
}

void WebDriver::end_session() {
    if (session_.empty()) return;
    (void)request("DELETE", "/session/" + session_, nullptr);
    session_.clear();
}

std::vector<std::string> WebDriver::window_handles() {
    auto v = request("GET", "/session/" + session_ + "/window/handles", nullptr);
    std::vector<std::string> out;
    if (v.is_array()) {
        for (const auto& h : v) out.push_back(h.get<std::string>());
    }
    return out;
}

void WebDriver::switch_to(const std::string& handle) {
    const Json body{{"handle", handle}};
    (void)request("POST", "/session/" + session_ + "/window", &body);
}

Json WebDriver::execute(const std::string& script, const Json& args) {
    const Json body{{"script", script}, {"args", args}};
    return request("POST", "/session/" + session_ + "/execute/sync", &body);
}

Json WebDriver::execute_async(const std::string& script, const Json& args) {
    const Json body{{"script", script}, {"args", args}};
    return request("POST", "/session/" + session_ + "/execute/async", &body);
}

Json WebDriver::click(const std::string& selector) {
    const Json find{{"using", "css selector"}, {"value", selector}};
    const auto element = request("POST", "/session/" + session_ + "/element", &find);
    if (!element.is_object() || element.contains("error") || element.empty()) return Json{{"error", element}};
    const auto id = element.begin().value();
    if (!id.is_string()) return Json{{"error", element}};
    const Json none = Json::object();
    return request("POST", "/session/" + session_ + "/element/" + id.get<std::string>() + "/click", &none);
}

Json WebDriver::press_keys(const std::vector<std::string>& modifiers, const std::string& key) {
    Json actions = Json::array();
    for (const auto& m : modifiers) actions.push_back({{"type", "keyDown"}, {"value", m}});
    actions.push_back({{"type", "keyDown"}, {"value", key}});
    actions.push_back({{"type", "keyUp"}, {"value", key}});
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) actions.push_back({{"type", "keyUp"}, {"value", *it}});
    const Json body{{"actions", Json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", actions}}})}};
    auto answer = request("POST", "/session/" + session_ + "/actions", &body);
    (void)request("DELETE", "/session/" + session_ + "/actions", nullptr);
    return answer;
}

}  // namespace corvane::e2e

#pragma once
// A small W3C WebDriver client over HTTP on loopback, enough to drive WebKitWebDriver: sessions,
// window handles and scripts (sync and async).

#include <chrono>
#include <string>
#include <vector>

#include "common/json.hpp"

namespace corvane::e2e {

// A free TCP port on 127.0.0.1 (bound and released).
[[nodiscard]] int free_port();

class WebDriver {
public:
    explicit WebDriver(int port);

    // POST /session with `capabilities`; returns false (with the answer in `error`) on failure.
    bool start_session(const Json& capabilities, std::string& error);
    void end_session();

    [[nodiscard]] std::vector<std::string> window_handles();
    void switch_to(const std::string& handle);
    // The script's value, or {"error": ...} when the driver answered with an error.
    Json execute(const std::string& script, const Json& args = Json::array());
    // An async script: its last argument is the callback that delivers the value.
    Json execute_async(const std::string& script, const Json& args = Json::array());
    // Presses `key` with the modifier keys held (WebDriver key values, e.g. "\uE009" for Control),
    // through the driver's input actions, then lets everything go.
    Json press_keys(const std::vector<std::string>& modifiers, const std::string& key);

    // Clicks the first element matching the CSS `selector` as a pointer does (the page sees a user
    // activation, which a script's click() does not give); null on success, else the driver's error.
    Json click(const std::string& selector);

    // Runs `script` until it returns a value `done` accepts or `limit` passes; returns the last.
    template <class Done>
    Json poll(const std::string& script, Done done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        Json last;
        for (;;) {
            last = execute(script);
            if (done(last) || std::chrono::steady_clock::now() >= deadline) return last;
            wait_a_little();
        }
    }

private:
    static void wait_a_little();
    Json request(const std::string& method, const std::string& path, const Json* body);

    std::string base_;
    std::string session_;
};

}  // namespace corvane::e2e

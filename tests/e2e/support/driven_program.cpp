#include "driven_program.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "build_binary.hpp"

namespace corvane::e2e {

DrivenProgram::DrivenProgram(const std::vector<std::string>& env, const std::string& log_path,
                             const std::vector<std::string>& args) {
    const int port = free_port();
    driver_process_ = Child({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env, log_path);
    driver_ = std::make_unique<WebDriver>(port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", testing::build_binary("corvane-hud").string()}, {"args", Json(args)}}}}}};
    std::string error;
    if (!driver_->start_session(caps, error)) {
        ADD_FAILURE() << error;
        return;
    }
    // Every window's page has booted and rendered the root of its role.
    for (int i = 0; i < 600 && handles().size() < 4; ++i) ::usleep(100'000);
    for (const auto& h : handles()) {
        driver_->switch_to(h);
        const auto role = driver_->poll(
            "const r = document.querySelector('[data-window-root]'); return r ? r.dataset.windowRoot : null;",
            [](const Json& v) { return v.is_string(); });
        const auto label = driver_->execute("return window.__CORVANE__.label;");
        if (!label.is_string() || role != label) {
            ADD_FAILURE() << "window " << to_compact(label) << " shows " << to_compact(role) << ": "
                          << to_compact(driver_->execute("return document.body.innerHTML;"));
            return;
        }
        by_label_[label.get<std::string>()] = h;
    }
    ok_ = by_label_.size() == 4;
    if (!ok_) ADD_FAILURE() << "only " << by_label_.size() << " windows came up";
}

DrivenProgram::~DrivenProgram() {
    if (driver_) driver_->end_session();
    driver_process_.stop();
}

Json DrivenProgram::in(const std::string& label, const std::string& script) {
    driver_->switch_to(by_label_.at(label));
    return driver_->execute(script);
}

Json DrivenProgram::await_in(const std::string& label, const std::string& expression) {
    driver_->switch_to(by_label_.at(label));
    return driver_->execute_async("const done = arguments[arguments.length - 1]; Promise.resolve().then(() => " + expression +
                                  ").then(v => done({ok: v === undefined ? null : v}), e => done({err: e}));");
}

std::string click_script(const std::string& selector) {
    return "const e = document.querySelector(" + Json(selector).dump() + "); if (e) e.click(); return !!e;";
}

}  // namespace corvane::e2e

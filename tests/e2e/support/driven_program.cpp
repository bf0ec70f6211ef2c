#include "driven_program.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "build_binary.hpp"

namespace corvane::e2e {

DrivenProgram::DrivenProgram(const std::vector<std::string>& env, const std::string& log_path,
                             const std::vector<std::string>& args, const std::string& binary) {
    const int port = free_port();
    driver_process_ = Child({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env, log_path);
    driver_ = std::make_unique<WebDriver>(port);
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", binary.empty() ? testing::build_binary("corvane-hud").string() : binary}, {"args", Json(args)}}}}}};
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

::testing::AssertionResult start_recording_from_meetings(WebDriver& driver) {
    using namespace std::chrono_literals;
    const auto is_true = [](const Json& v) { return v == true; };
    if (!driver.poll("const w = document.querySelector('[data-workspace]'); return w ? w.textContent : null;",
                     [](const Json& v) { return v.is_string(); }, 120s)
             .is_string()) {
        return ::testing::AssertionFailure() << "the workspace never showed";
    }
    if (driver.poll(click_script(".sidebar [data-panel=\"meetings\"]"), is_true) != true) {
        return ::testing::AssertionFailure() << "no Meetings entry in the sidebar";
    }
    // The New Meeting menu opens on a press of its button (a pointer down); its first item,
    // "Record this device", carries the action.
    if (driver.poll("if (document.querySelector('[data-action=\"new-meeting\"]')) return true;"
                    " const b = document.querySelector('[data-action=\"new-meeting-menu\"]');"
                    " if (b) b.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, button: 0, pointerType: 'mouse'}));"
                    " return false;",
                    is_true) != true) {
        return ::testing::AssertionFailure() << "no New Meeting menu";
    }
    if (driver.poll(click_script("[data-action=\"new-meeting\"]"), is_true) != true) {
        return ::testing::AssertionFailure() << "no new-meeting action";
    }
    if (driver.poll("const b = [...document.querySelectorAll('button')].find(b => b.textContent.trim() === 'Start recording');"
                    " if (b && !b.disabled) { b.click(); return true; } return false;",
                    is_true) != true) {
        return ::testing::AssertionFailure() << "no enabled \"Start recording\" button";
    }
    const auto recording =
        driver.poll("const v = document.querySelector('[data-recording-view=\"live\"]'); return v ? v.dataset.recording : null;",
                    [](const Json& v) { return v == "true"; }, 60s);
    if (recording != "true") return ::testing::AssertionFailure() << "the live view says recording " << recording.dump();
    return ::testing::AssertionSuccess();
}

}  // namespace corvane::e2e

#pragma once
// The real program started by WebKitWebDriver under a display of the test's own, with every
// window's page booted and known by its label.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process.hpp"
#include "webdriver.hpp"

namespace corvane::e2e {

using testing::Child;

class DrivenProgram {
public:
    // `env` is the program's whole environment; the driver's log goes to `log_path`. Fails the
    // current test (and leaves `ok()` false) when the session or a window's page does not come up.
    // `binary` is the program file to start (the build's own when empty).
    DrivenProgram(const std::vector<std::string>& env, const std::string& log_path, const std::vector<std::string>& args,
                  const std::string& binary = {});
    ~DrivenProgram();
    DrivenProgram(const DrivenProgram&) = delete;
    DrivenProgram& operator=(const DrivenProgram&) = delete;

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] WebDriver& driver() { return *driver_; }
    [[nodiscard]] const std::map<std::string, std::string>& by_label() const { return by_label_; }
    [[nodiscard]] std::vector<std::string> handles() { return driver_->window_handles(); }

    // A script in the page of `label`.
    Json in(const std::string& label, const std::string& script);
    // Awaits a promise in the page and returns {"ok": value} or {"err": rejection}.
    Json await_in(const std::string& label, const std::string& expression);

private:
    Child driver_process_;
    std::unique_ptr<WebDriver> driver_;
    std::map<std::string, std::string> by_label_;
    bool ok_ = false;
};

// A script for `await_in`/`run_in` that clicks the first element matching `selector` and says
// whether there was one.
[[nodiscard]] std::string click_script(const std::string& selector);

// In the main window's page (the driver's current window), as a user does: waits for the
// workspace past the gate, opens the Meetings screen's recording panel and starts a recording.
// Succeeds once the live view says it records; otherwise says which step did not come.
[[nodiscard]] ::testing::AssertionResult start_recording_from_meetings(WebDriver& driver);

}  // namespace corvane::e2e

#include "driven_program.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "build_binary.hpp"

namespace corvane::e2e {

namespace {

std::string text_of(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The last `count` lines of a file, for a failure's message.
std::string last_lines(const std::string& file, std::size_t count) {
    std::ifstream in(file);
    std::deque<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(std::move(line));
        if (lines.size() > count) lines.pop_front();
    }
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// The value of `name` in an environment of "NAME=value" entries, or empty.
std::string variable(const std::vector<std::string>& env, const std::string& name) {
    for (const auto& e : env) {
        if (e.starts_with(name + "=")) return e.substr(name.size() + 1);
    }
    return {};
}

// The processes whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
        const auto name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // "pid (comm) state ppid ...": the name may hold blanks and parentheses, the last ")" ends it.
        const auto stat = text_of(e.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

// Held while a session starts, by one test at a time on this machine: the driver picks a free
// port for its program's inspector, and until that program listens there a driver starting beside
// it may pick the same port. One of the two programs then fails to take it, and both drivers talk
// to the other.
class SessionStartLock {
public:
    SessionStartLock()
        : fd_(::open((std::filesystem::temp_directory_path() / "corvane-e2e-session-start.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~SessionStartLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    SessionStartLock(const SessionStartLock&) = delete;
    SessionStartLock& operator=(const SessionStartLock&) = delete;

private:
    int fd_;
};

// Whether `pid` itself listens on the loopback port its WEBKIT_INSPECTOR_SERVER names: the driver
// picks that port and then connects to whatever listens there, which under parallel tests can be
// another test's program (ours then failed to take the port), wiring this test to a session that
// ends when the other test does.
bool listens_on_its_inspector_port(pid_t pid) {
    const auto environ_text = text_of("/proc/" + std::to_string(pid) + "/environ");
    const std::string key = "WEBKIT_INSPECTOR_SERVER=";
    std::optional<unsigned> port;
    for (std::size_t at = 0; at < environ_text.size();) {
        const auto end = environ_text.find('\0', at);
        const auto entry = environ_text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (entry.starts_with(key)) {
            const auto colon = entry.rfind(':');
            if (colon != std::string::npos) port = static_cast<unsigned>(std::stoul(entry.substr(colon + 1)));
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (!port) return false;
    // The listening socket of that port (state 0A), by inode.
    std::istringstream table(text_of("/proc/net/tcp"));
    std::string line;
    std::getline(table, line);
    std::string inode;
    while (std::getline(table, line)) {
        std::istringstream f(line);
        std::string slot, local, remote, state, queues, timer, retr, uid, timeout, node;
        if (!(f >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> node)) continue;
        const auto colon = local.find(':');
        if (state == "0A" && colon != std::string::npos && std::stoul(local.substr(colon + 1), nullptr, 16) == *port) inode = node;
    }
    if (inode.empty()) return false;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        if (std::filesystem::read_symlink(fd.path(), link_ec).string() == "socket:[" + inode + "]") return true;
    }
    return false;
}

}  // namespace

DrivenProgram::DrivenProgram(const std::vector<std::string>& env, const std::string& log_path,
                             const std::vector<std::string>& args, const std::string& binary) {
    const Json caps{{"alwaysMatch",
                     {{"webkitgtk:browserOptions",
                       {{"binary", binary.empty() ? testing::build_binary("corvane-hud").string() : binary}, {"args", Json(args)}}}}}};
    // A session is ours only when the program our driver started is the one it talks to; else
    // everything starts again on other ports.
    for (int attempt = 1;; ++attempt) {
        const SessionStartLock one_at_a_time;
        const int port = free_port();
        driver_process_ = Child({"WebKitWebDriver", "--host=127.0.0.1", "--port=" + std::to_string(port)}, env, log_path);
        driver_ = std::make_unique<WebDriver>(port);
        std::string error;
        if (!driver_->start_session(caps, error)) {
            if (attempt < 3 && !driver_process_.running()) continue;  // another process took the driver's port
            ADD_FAILURE() << error;
            return;
        }
        bool ours = false;
        for (const auto child : children_of(driver_process_.pid())) ours = ours || listens_on_its_inspector_port(child);
        if (ours) break;
        // Not through the session: ending it would close the program it reached, another test's.
        for (const auto child : children_of(driver_process_.pid())) ::kill(child, SIGTERM);
        driver_process_.stop();
        if (attempt == 3) {
            ADD_FAILURE() << "the driver's session is not with the program it started (three times)";
            return;
        }
    }
    // What the driver and the program wrote last: why a session that came up went away.
    const auto logs = [&] {
        return "\n-- the driver's log ends:\n" + last_lines(log_path, 8) + "-- the program's log ends:\n" +
               last_lines(variable(env, "XDG_DATA_HOME") + "/com.corvane.desktop/logs/hud.log", 8);
    };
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
                          << to_compact(driver_->execute("return document.body.innerHTML;")) << logs();
            return;
        }
        by_label_[label.get<std::string>()] = h;
    }
    ok_ = by_label_.size() == 4;
    if (!ok_) ADD_FAILURE() << "only " << by_label_.size() << " windows came up" << logs();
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

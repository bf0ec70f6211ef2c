#pragma once
// Runs `corvane-hud --headless` as a child process and talks to it line by line.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "process.hpp"

namespace corvane::testing {

class HeadlessDriver {
public:
    // `env` entries replace or add variables; an empty value removes the variable. The daemon is
    // not started (CORVANE_DAEMON_EXTERNAL is set) unless `env` removes that variable.
    // `program` is a name found among the build's binaries at run time, or a path.
    // `launcher`, when given, runs the program: its words come first on the command line (for
    // example `unshare` with its options, to give the program namespaces of its own).
    explicit HeadlessDriver(const std::map<std::string, std::string>& env = {},
                            std::vector<std::string> extra_args = {}, std::string_view program = "corvane-hud",
                            std::vector<std::string> launcher = {});
    [[nodiscard]] static std::string default_program();
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    void send_line(const std::string& line);
    // Sends {"id":id,"cmd":cmd,"args":args,"window":window}.
    void invoke(int id, const std::string& cmd, const Json& args = Json::object(), const std::string& window = "main");
    // The next output line, or none when the output ended or `timeout` passed.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads lines until the reply with `id` arrives; lines read on the way are kept in `seen`.
    std::optional<Json> reply(int id, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads until a line for which `wanted` holds arrives.
    std::optional<Json> read_until(const std::function<bool(const Json&)>& wanted,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads until an event named `event` arrives.
    std::optional<Json> event(const std::string& event, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    void close_input();
    // Waits for the exit; returns the exit code, or none on a timeout or a signal.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    [[nodiscard]] std::string stderr_text() const;
    // The program's process id while it runs.
    [[nodiscard]] pid_t pid() const { return child_.pid(); }

    std::vector<Json> seen;  // every parsed line read so far, in order

private:
    std::string err_path_;
    Child child_;
    std::string buffer_;
    std::size_t scanned_ = 0;  // bytes of `buffer_` known to hold no line end
};

}  // namespace corvane::testing

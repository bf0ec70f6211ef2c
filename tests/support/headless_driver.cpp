#include "headless_driver.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "build_binary.hpp"

namespace corvane::testing {
namespace {

// A file of its own for the program's standard error, read back by stderr_text().
std::string stderr_file() {
    char tmpl[] = "/tmp/corvane-headless-stderr-XXXXXX";
    const int fd = ::mkstemp(tmpl);
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    return tmpl;
}

std::map<std::string, std::string> driver_environment(const std::map<std::string, std::string>& env) {
    // The program beside the test has the stand-in daemon beside it: a test that wants it
    // started removes this (passes an empty value).
    std::map<std::string, std::string> vars{{"CORVANE_DAEMON_EXTERNAL", "1"}};
    for (const auto& [k, v] : env) vars[k] = v;
    return vars;
}

}  // namespace

std::string HeadlessDriver::default_program() { return build_binary("corvane-hud").string(); }

HeadlessDriver::HeadlessDriver(const std::map<std::string, std::string>& env, std::vector<std::string> extra_args,
                               std::string_view program, std::vector<std::string> launcher)
    : err_path_(stderr_file()) {
    std::vector<std::string> args = std::move(launcher);
    args.push_back(build_binary(program).string());
    args.emplace_back("--headless");
    for (auto& a : extra_args) args.push_back(std::move(a));
    try {
        child_ = Child(args, environment_with(driver_environment(env)),
                       ChildStreams{.pipe_input = true, .pipe_output = true, .log_path = err_path_});
    } catch (...) {
        ::unlink(err_path_.c_str());
        throw;
    }
}

HeadlessDriver::~HeadlessDriver() {
    close_input();
    if (!wait_exit(std::chrono::seconds(5))) child_.kill();
    ::unlink(err_path_.c_str());
}

void HeadlessDriver::send_line(const std::string& line) {
    std::string data = line + "\n";
    std::size_t off = 0;
    while (off < data.size()) {
        const auto n = ::write(child_.input(), data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("write to the program failed");
        }
        off += static_cast<std::size_t>(n);
    }
}

void HeadlessDriver::invoke(int id, const std::string& cmd, const Json& args, const std::string& window) {
    Json line = Json::object();
    line["id"] = id;
    line["cmd"] = cmd;
    line["args"] = args;
    line["window"] = window;
    send_line(line.dump());
}

std::optional<std::string> HeadlessDriver::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Only what came since the last look is searched: a reply of megabytes arrives in many reads.
        if (auto nl = buffer_.find('\n', scanned_); nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            scanned_ = 0;
            if (auto parsed = parse_json(line)) seen.push_back(*parsed);
            return line;
        }
        scanned_ = buffer_.size();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{child_.output(), POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return std::nullopt;
        char chunk[65536];
        const auto n = ::read(child_.output(), chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<Json> HeadlessDriver::read_until(const std::function<bool(const Json&)>& wanted,
                                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        auto line = read_line(left);
        if (!line) return std::nullopt;
        auto v = parse_json(*line);
        if (v && v->is_object() && wanted(*v)) return *v;
    }
    return std::nullopt;
}

std::optional<Json> HeadlessDriver::reply(int id, std::chrono::milliseconds timeout) {
    return read_until([id](const Json& v) { return v.contains("id") && v.at("id") == id; }, timeout);
}

std::optional<Json> HeadlessDriver::event(const std::string& name, std::chrono::milliseconds timeout) {
    return read_until([&name](const Json& v) { return v.contains("event") && v.at("event") == name; }, timeout);
}

void HeadlessDriver::close_input() { child_.close_input(); }

std::optional<int> HeadlessDriver::wait_exit(std::chrono::milliseconds timeout) { return child_.wait_exit(timeout); }

std::string HeadlessDriver::stderr_text() const {
    std::ifstream f(err_path_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace corvane::testing

#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace corvane::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> c_strings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

std::vector<std::string> environment_with(const std::map<std::string, std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        const auto name = entry.substr(0, entry.find('='));
        if (!set.contains(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : set) {
        if (!value.empty()) env.push_back(name + "=" + value);
    }
    return env;
}

void set_variable(std::vector<std::string>& env, const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    std::erase_if(env, [&prefix](const std::string& e) { return e.starts_with(prefix); });
    env.push_back(prefix + value);
}

std::vector<std::string> program_environment(const std::string& dir, const std::string& display) {
    return environment_with({
        {"DISPLAY", display},
        {"GDK_BACKEND", "x11"},
        {"DBUS_SESSION_BUS_ADDRESS", ""},
        {"XDG_RUNTIME_DIR", dir},
        {"XDG_CONFIG_HOME", dir + "/config"},
        {"XDG_DATA_HOME", dir + "/data"},
        {"XDG_CACHE_HOME", dir + "/cache"},
        {"CORVANE_DATA_DIR", dir + "/data-dir"},
        // The windows are under test here, not the daemon beside the program.
        {"CORVANE_DAEMON_EXTERNAL", "1"},
    });
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const ChildStreams& streams) {
    if (argv.empty()) throw std::invalid_argument("no program to start");
    auto args = c_strings(argv);
    auto envp = c_strings(env);
    // Every descriptor is opened close-on-exec, so that a child started at the same time from
    // another thread does not keep our pipes open.
    int in_pipe[2] = {-1, -1};
    int out_pipe[2] = {-1, -1};
    if ((streams.pipe_input && ::pipe2(in_pipe, O_CLOEXEC) != 0) ||
        (streams.pipe_output && ::pipe2(out_pipe, O_CLOEXEC) != 0)) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    const int log = streams.log_path.empty()
                        ? -1
                        : ::open(streams.log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int null_in = streams.pipe_input ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int child_in = streams.pipe_input ? in_pipe[0] : null_in;
    const int child_out = streams.pipe_output ? out_pipe[1] : log;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // A test that dies must not leave what it started behind.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        if (child_in >= 0) ::dup2(child_in, 0);
        if (child_out >= 0) ::dup2(child_out, 1);
        if (log >= 0) ::dup2(log, 2);
        ::execvpe(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    for (int fd : {null_in, log, in_pipe[0], out_pipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    pid_ = pid;
    in_ = in_pipe[1];
    out_ = out_pipe[0];
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      in_(std::exchange(other.in_, -1)),
      out_(std::exchange(other.out_, -1)),
      status_(std::exchange(other.status_, std::nullopt)) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        stop();
        close_pipes();
        pid_ = std::exchange(other.pid_, -1);
        in_ = std::exchange(other.in_, -1);
        out_ = std::exchange(other.out_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
    }
    return *this;
}

Child::~Child() {
    stop();
    close_pipes();
}

void Child::close_input() { close_fd(in_); }

void Child::close_pipes() {
    close_fd(in_);
    close_fd(out_);
}

void Child::reaped(int status) {
    pid_ = -1;
    status_ = status;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped(status);
        return false;
    }
    return true;
}

std::optional<int> Child::wait_exit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // Polled, as waitpid has no timeout; the step is short next to any limit a test gives.
    while (running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
}

void Child::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped(status);
}

std::optional<int> Child::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return std::nullopt;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + grace;
    while (running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill();
    return status_;
}

RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              std::chrono::milliseconds limit) {
    RunResult result;
    const auto deadline = Clock::now() + limit;
    Child child(argv, env, ChildStreams{.pipe_output = true, .log_path = "/dev/null"});
    char buf[4096];
    for (;;) {
        const auto left = left_until(deadline);
        if (left.count() <= 0) break;
        pollfd p{child.output(), POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        const auto n = ::read(child.output(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    const auto left = left_until(deadline);
    result.exit_code = child.wait_exit(left.count() > 0 ? left : std::chrono::milliseconds(0));
    child.kill();
    return result;
}

}  // namespace corvane::testing

#pragma once
// Child programs for tests, one way for all of them: started with an explicit environment, their
// standard streams given to pipes or a log file, stopped by their process id only, and ended
// with the test that started them (also when it dies).

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// This process's environment with `set` applied; an empty value removes the variable.
[[nodiscard]] std::vector<std::string> environment_with(const std::map<std::string, std::string>& set);

// The environment the program runs in under a test: the given display, X11, no session bus, and
// every folder it writes (runtime, config, data, cache, its data directory) inside `dir`.
[[nodiscard]] std::vector<std::string> program_environment(const std::string& dir, const std::string& display);

// Sets `name` in `env`, replacing every entry it had: a program reads the first of two.
void set_variable(std::vector<std::string>& env, const std::string& name, const std::string& value);

// Where a child's standard streams go. Standard input is /dev/null unless piped.
struct ChildStreams {
    bool pipe_input = false;   // our end: Child::input()
    bool pipe_output = false;  // standard output into a pipe, our end: Child::output()
    // Standard error, and standard output unless piped, are appended here; empty: inherited.
    std::string log_path;
};

class Child {
public:
    Child() = default;
    // Starts `argv` (argv[0] is looked up on PATH unless it is a path) with `env`, the whole
    // environment ("NAME=value" entries). Throws when it cannot be started.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const ChildStreams& streams);
    // Standard output and error go to `log_path` when given.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log_path = {})
        : Child(argv, env, ChildStreams{.log_path = log_path}) {}
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int input() const { return in_; }
    [[nodiscard]] int output() const { return out_; }
    void close_input();

    [[nodiscard]] bool running();
    // Waits up to `limit` for the exit; the exit code, or none on a timeout or a signal. Once it
    // has been reaped this keeps answering what it ended with.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // SIGKILL, then reaps it.
    void kill();
    // SIGTERM, then SIGKILL after `grace`; returns the wait status if it was reaped.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

private:
    void reaped(int status);
    void close_pipes();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::optional<int> status_;  // the wait status once reaped
};

struct RunResult {
    std::optional<int> exit_code;  // none: it did not end by itself within the limit, or by a signal
    std::string output;            // its standard output; standard error goes to /dev/null
};

// Runs `argv` to completion (at most `limit`, then it is killed).
[[nodiscard]] RunResult run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                            std::chrono::milliseconds limit = std::chrono::seconds(60));

// Runs `argv` to completion (at most `limit`) and returns its standard output.
[[nodiscard]] inline std::string run_capture(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& env,
                                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    return run(argv, env, limit).output;
}

}  // namespace corvane::testing

#pragma once
// Child processes for end-to-end tests: started with an explicit environment, stopped by their
// process id only.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::e2e {

// This process's environment with `set` applied; an empty value removes the variable.
[[nodiscard]] std::vector<std::string> environment_with(const std::map<std::string, std::string>& set);

// The environment the program runs in under a test: the given display, X11, no session bus, and
// every folder it writes (runtime, config, data, cache, its data directory) inside `dir`.
[[nodiscard]] std::vector<std::string> program_environment(const std::string& dir, const std::string& display);

class Child {
public:
    Child() = default;
    // Starts `argv` (argv[0] is looked up on PATH) with `env`; standard output and error go to
    // `log_path` when given.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const std::string& log_path = {});
    Child(Child&& other) noexcept;
    Child& operator=(Child&& other) noexcept;
    ~Child();

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] bool running();
    // SIGTERM, then SIGKILL after `grace`; returns the exit status if it was reaped.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

private:
    pid_t pid_ = -1;
};

// Runs `argv` to completion (at most `limit`) and returns its standard output.
[[nodiscard]] std::string run_capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace corvane::e2e

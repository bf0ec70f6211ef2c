#pragma once
// Helpers for the meeting-detection tests: a private sound server, and harmless programs
// started under a meeting application's name.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "process.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {

// Fails the test when CORVANE_TEST_PULSE is "required", else skips it.
#define CORVANE_NEED(condition, what)                                                        \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            if (::corvane::testing::pulse_required()) FAIL() << (what);                     \
            GTEST_SKIP() << (what);                                                          \
        }                                                                                    \
    } while (false)

[[nodiscard]] bool pulse_required();

// A sound server of the test's own (scripts/pulse-test-server): default source "vmic"
// ("Virtual_Microphone"). Stopped by its pid when the object goes.
class PrivatePulse {
public:
    explicit PrivatePulse(std::filesystem::path dir);
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    [[nodiscard]] bool up() const { return !server_.empty(); }
    [[nodiscard]] const std::string& server() const { return server_; }  // "unix:/.../native"
    bool start();
    void stop();
    // pactl against this server; returns its standard output.
    std::string pactl(const std::vector<std::string>& args) const;

private:
    std::filesystem::path dir_;
    std::string server_;
};

// A copy of `program` (found on PATH) named `name` in `dir`, so that /proc shows that name.
[[nodiscard]] std::filesystem::path program_copy(const std::string& program, const std::filesystem::path& dir,
                                                 const std::string& name);

}  // namespace corvane::testing

#pragma once
// The test sound server started by scripts/test (scripts/pulse-test-server): reaching it, playing
// tones into its virtual devices, and measuring what came back.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace corvane::testing {

// Fails the test when CORVANE_TEST_PULSE is "required" and no server answers; else skips it.
#define CORVANE_REQUIRE_PULSE()                                                      \
    do {                                                                             \
        if (!::corvane::testing::pulse_server_available()) {                         \
            if (::corvane::testing::pulse_server_required()) {                       \
                FAIL() << "no test sound server: run scripts/pulse-test-server";     \
            }                                                                        \
            GTEST_SKIP() << "no test sound server (PULSE_SERVER unset or silent)";   \
        }                                                                            \
    } while (false)

[[nodiscard]] bool pulse_server_available();
[[nodiscard]] bool pulse_server_required();

// Runs a program to its end; returns its standard output, or fails the test.
std::string run_program(const std::vector<std::string>& argv);

// A sine tone as a 16-bit WAV file (sox), in `dir`.
std::filesystem::path tone_file(const std::filesystem::path& dir, int frequency, double seconds, double amplitude,
                                int channels, int rate = 48000);

// Plays a file in the background with paplay (optionally into one sink) until it ends.
class Playback {
public:
    Playback(const std::filesystem::path& file, const std::string& sink = "");
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;
    // Waits for paplay to finish; true when it exited with 0.
    bool wait();

private:
    int pid_ = -1;
};

struct ToneMeasure {
    bool found = false;
    double frequency = 0;  // upward crossings per second of tone
    double rms = 0;
    int gaps = 0;  // 10 ms blocks without the tone inside the measured stretch
};
// Finds where the tone starts, skips 0.2 s of it and measures the next `seconds` of tone, leaving
// out the gaps in it.
ToneMeasure measure_tone(std::span<const float> samples, double rate, double seconds);

}  // namespace corvane::testing

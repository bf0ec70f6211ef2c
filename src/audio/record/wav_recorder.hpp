#pragma once
// The capture's WAV recording: 16 kHz, 16-bit, two channels (microphone left, loopback right).
//
// The header's sizes are rewritten every few seconds of audio, so a file left behind by a
// program that died is still a valid WAV holding all but the last seconds. Recording stops,
// with a warning, before the sizes would overflow their 32 bits.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "audio/dsp/wire_format.hpp"
#include "common/error.hpp"

namespace corvane::audio {

inline constexpr std::uint32_t kWavHeaderBytes = 44;
inline constexpr std::uint32_t kWavBytesPerSecond = kStreamBytesPerSecond;
// Sizes are brought up to date on disk after every this many data bytes (two seconds).
inline constexpr std::uint64_t kWavHeaderRefreshBytes = 2ULL * kWavBytesPerSecond;
// The most data bytes the 32-bit RIFF size can describe, in whole stereo samples.
inline constexpr std::uint64_t kWavMaxDataBytes = (0xFFFFFFFFULL - 36) / 4 * 4;

// Where a requested recording may go: a path that stays inside `log_dir` once links and ".."
// are resolved. An error names why it was refused.
[[nodiscard]] Result<std::filesystem::path> resolve_recording_path(const std::filesystem::path& requested,
                                                                   const std::filesystem::path& log_dir);

class WavRecorder {
public:
    // Creates the folders and the file (mode 0600) and writes the header. Null on failure.
    [[nodiscard]] static std::unique_ptr<WavRecorder> create(const std::filesystem::path& path,
                                                             std::uint64_t max_data_bytes = kWavMaxDataBytes);
    // A recording released without finalising is completed, errors ignored.
    ~WavRecorder();
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    Result<void> write_sample(std::int16_t sample);
    // Little-endian sample pairs in order; stops at the first failing sample.
    Result<void> write_pcm(std::span<const std::uint8_t> bytes);
    // Writes the final sizes and flushes; the recorder is closed afterwards either way.
    Result<void> finalize();

    [[nodiscard]] std::uint64_t data_bytes() const { return data_bytes_; }
    [[nodiscard]] bool full() const { return full_; }

private:
    WavRecorder(std::FILE* file, std::uint64_t max_data_bytes);
    Result<void> write_sizes();
    void close();

    std::FILE* file_;
    std::uint64_t max_data_bytes_;
    std::uint64_t data_bytes_ = 0;
    std::uint64_t since_refresh_ = 0;
    bool full_ = false;
};

}  // namespace corvane::audio

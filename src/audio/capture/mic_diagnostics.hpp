#pragma once
// What the microphone thread watches in the signal: the device's real sample rate against its
// nominal one, the first sound after silence, long silences after speech, and a periodic level
// snapshot. Each condition is logged under the microphone's target.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvane::audio {

inline constexpr float kSilenceThreshold = 1e-4F;
inline constexpr float kSnapshotFloor = 1e-5F;

// The largest absolute sample; NaN samples are ignored, an empty buffer gives 0.
[[nodiscard]] float buffer_peak(std::span<const float> buffer);
// -100 at or below the snapshot floor, else 20·log10(peak), never below -100.
[[nodiscard]] double peak_db(float peak);

class MicDiagnostics {
public:
    using Clock = std::chrono::steady_clock;

    MicDiagnostics(std::string session_id, std::uint32_t rate, Clock::time_point window_start);

    // One device buffer (mono) received at `now`.
    void observe(std::span<const float> buffer, Clock::time_point now);

    [[nodiscard]] std::uint64_t total_buffers() const { return total_buffers_; }

private:
    void check_drift(Clock::time_point now);
    void track_silence(float peak, Clock::time_point now);
    void snapshot();

    std::string session_id_;
    std::uint32_t rate_;
    std::uint64_t total_buffers_ = 0;
    float window_peak_ = 0.0F;
    std::uint64_t window_samples_ = 0;
    Clock::time_point window_start_;
    bool heard_ = false;
    std::optional<Clock::time_point> silence_start_;
    bool silence_reported_ = false;
    std::uint32_t snapshot_counter_ = 0;
};

}  // namespace corvane::audio

#include "audio/capture/mic_diagnostics.hpp"

#include <algorithm>
#include <cmath>

#include "audio/capture/mic_capture.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace {

constexpr std::chrono::seconds kDriftWindow{5};
constexpr double kDriftLimit = 0.02;
constexpr std::chrono::seconds kProlongedSilence{10};
constexpr std::uint32_t kSnapshotEvery = 100;

}  // namespace

float buffer_peak(std::span<const float> buffer) {
    float peak = 0.0F;
    for (const float v : buffer) {
        if (std::isnan(v)) continue;
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

double peak_db(float peak) {
    if (peak <= kSnapshotFloor) return -100.0;
    return std::max(20.0 * std::log10(static_cast<double>(peak)), -100.0);
}

MicDiagnostics::MicDiagnostics(std::string session_id, std::uint32_t rate, Clock::time_point window_start)
    : session_id_(std::move(session_id)), rate_(rate), window_start_(window_start) {}

void MicDiagnostics::observe(std::span<const float> buffer, Clock::time_point now) {
    const float peak = buffer_peak(buffer);
    ++total_buffers_;
    window_peak_ = std::max(window_peak_, peak);
    window_samples_ += buffer.size();
    check_drift(now);
    track_silence(peak, now);
    snapshot();
}

void MicDiagnostics::check_drift(Clock::time_point now) {
    const auto elapsed = now - window_start_;
    if (std::chrono::duration_cast<std::chrono::seconds>(elapsed) < kDriftWindow) return;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double observed = static_cast<double>(window_samples_) / seconds;
    const double nominal = static_cast<double>(rate_);
    const double drift = std::fabs(observed - nominal) / nominal;
    if (drift > kDriftLimit) {
        log::warn(kMicTarget, "[mic] session={} sample rate drift detected: observed {:.0f}Hz vs configured {}Hz ({:.1f}% drift)",
                  session_id_, observed, rate_, drift * 100.0);
    }
    window_start_ = now;
    window_samples_ = 0;
}

void MicDiagnostics::track_silence(float peak, Clock::time_point now) {
    if (peak > kSilenceThreshold) {
        if (!heard_) {
            log::info(kMicTarget, "[mic] session={} first non-silent buffer after {} silent buffers: max|amp|={:.4f}",
                      session_id_, total_buffers_ - 1, peak);
            heard_ = true;
        }
        silence_start_ = now;
        silence_reported_ = false;
        return;
    }
    if (!heard_ || silence_reported_ || !silence_start_) return;
    if (std::chrono::duration_cast<std::chrono::seconds>(now - *silence_start_) >= kProlongedSilence) {
        log::warn(kMicTarget, "[mic] session={} prolonged silence: no audio above threshold for {}s", session_id_,
                  kProlongedSilence.count());
        silence_reported_ = true;
    }
}

void MicDiagnostics::snapshot() {
    if (snapshot_counter_ + 1 < kSnapshotEvery) {
        ++snapshot_counter_;
        return;
    }
    log::trace(kMicTarget, "[mic] session={} level snapshot: total_buffers={} window_max|amp|={:.4f} ({:.1f} dB)",
               session_id_, total_buffers_, window_peak_, peak_db(window_peak_));
    window_peak_ = 0.0F;
    snapshot_counter_ = 0;
}

}  // namespace corvane::audio

#pragma once
// The microphone processor: 16 kHz frames up to 48 kHz, through the denoiser in 480-sample
// blocks, back to 16 kHz, and through the voice-activity detector. One per capture; it keeps its
// buffers and the components' history for the whole capture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "audio/dsp/denoiser.hpp"
#include "audio/dsp/meeting_log_sink.hpp"
#include "audio/dsp/resampler.hpp"
#include "audio/log_targets.hpp"
#include "common/error.hpp"
#include "vad/session.hpp"

namespace corvane::audio {


inline constexpr std::size_t mic_frame_len = 1600;       // 100 ms at 16 kHz
inline constexpr std::size_t upsampled_chunk_len = 4800;  // 100 ms at 48 kHz
inline constexpr std::size_t detector_frame_len = 512;
inline constexpr float denoise_scale = 32768.0F;
inline constexpr float denoise_unscale = 1.0F / 32768.0F;  // exactly 2^-15

// The detector settings of the capture; the threshold is 0.944462 (bits 0x3F71C843).
[[nodiscard]] vad::VadConfig mic_vad_config();

struct ProcessedFrame {
    std::vector<float> samples;
    bool speech = false;
};

class AudioProcessor {
public:
    // The real chain: a 16 kHz detector session, sinc resamplers 16->48 kHz (chunk 1600) and
    // 48->16 kHz (chunk 4800), and a fresh RNNoise state.
    [[nodiscard]] static Result<AudioProcessor> create();

    AudioProcessor(vad::VadSession vad, std::unique_ptr<ChunkResampler> upsampler,
                   std::unique_ptr<ChunkResampler> downsampler, std::unique_ptr<Denoiser> denoiser);

    // One frame through the chain (the frame loop calls process_mic_frame, which falls back on
    // failure). The result has the frame's length.
    [[nodiscard]] Result<ProcessedFrame> process(std::span<const float> frame);

    [[nodiscard]] std::uint64_t underruns() const { return underruns_; }
    [[nodiscard]] bool last_speech() const { return last_speech_; }

    // Working buffers, for the tests of their sizes and room.
    [[nodiscard]] const std::vector<float>& denoise_input() const { return denoise_in_; }
    [[nodiscard]] const std::vector<float>& denoised() const { return denoised_; }
    [[nodiscard]] const std::vector<float>& output() const { return output_; }
    [[nodiscard]] const std::vector<float>& detector_input() const { return detector_in_; }

private:
    Result<void> denoise(std::span<const float> frame);
    void note_underrun();

    vad::VadSession vad_;
    std::unique_ptr<ChunkResampler> up_;
    std::unique_ptr<ChunkResampler> down_;
    std::unique_ptr<Denoiser> denoiser_;
    std::vector<float> denoise_in_;
    std::vector<float> denoised_;
    std::vector<float> output_;
    std::vector<float> detector_in_;
    bool last_speech_ = false;
    std::uint64_t underruns_ = 0;
};

// The frame loop's call: the processed frame, or on any failure the unprocessed frame with the
// speech flag false, counted in `fallback_count` (never reset) and reported in the program log
// and, when `meeting_log` is not null, the meeting log.
[[nodiscard]] ProcessedFrame process_mic_frame(AudioProcessor& processor, std::span<const float> frame,
                                               std::uint32_t& fallback_count, MeetingLogSink* meeting_log);

}  // namespace corvane::audio

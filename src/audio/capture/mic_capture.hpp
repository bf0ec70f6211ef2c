#pragma once
// The microphone capture thread: the chosen (or default) capture device as 16 kHz mono float
// chunks on the microphone chunk channel, with a few signal diagnostics in the log.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/capture/chunk_assembler.hpp"
#include "audio/capture/chunk_channel.hpp"
#include "audio/log_targets.hpp"
#include "common/handover_queue.hpp"
#include "common/error.hpp"
#include "common/stop_signal.hpp"
#include "platform/audio_device.hpp"

namespace corvane::audio {

inline constexpr std::size_t kMicHandoverCapacity = 32;

using MonoBuffers = HandoverSender<std::vector<float>>;

// What the thread runs on; the defaults are the program's.
struct MicCaptureEnvironment {
    std::shared_ptr<platform::AudioHost> audio;
    ResamplerFactory make_resampler;
    std::function<std::chrono::steady_clock::time_point()> now;
};
[[nodiscard]] MicCaptureEnvironment default_mic_environment();

// The thread body with the program's defaults: returns when stopped (a stop message, the stop
// sender gone, or the device's buffers ending); a failure before capture starts is logged as
// "mic thread failed: {}" and returned. The chunk sender goes with it, which closes the channel.
Result<void> run_mic_capture(std::optional<std::string> mic_device, std::string session_id, StopReceiver stop,
                             ChunkSender chunks);
// The same as a thread entry that returns nothing.
void mic_capture_thread(std::optional<std::string> mic_device, std::string session_id, StopReceiver stop,
                        ChunkSender chunks);
// The body over an explicit environment; returns the failure without logging it.
[[nodiscard]] Result<void> run_mic_capture_with(const MicCaptureEnvironment& env, std::optional<std::string> mic_device,
                                                std::string session_id, StopReceiver stop, ChunkSender chunks);

// Device callbacks: convert one interleaved buffer to mono floats and offer it without waiting.
void on_mic_data_f32(std::span<const float> data, std::uint16_t channels, const MonoBuffers& out);
void on_mic_data_i16(std::span<const std::int16_t> data, std::uint16_t channels, const MonoBuffers& out);
void on_mic_data_u16(std::span<const std::uint16_t> data, std::uint16_t channels, const MonoBuffers& out);
void on_mic_stream_error(const Error& error);

}  // namespace corvane::audio

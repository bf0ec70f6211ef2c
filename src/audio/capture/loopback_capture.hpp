#pragma once
// The loopback capture thread: what the default playback device plays, as 16 kHz mono float
// chunks on the loopback chunk channel. Failures end the thread; the pipeline learns of them
// from the channel closing.

#include <memory>
#include <string>
#include <string_view>

#include "audio/capture/chunk_assembler.hpp"
#include "audio/capture/chunk_channel.hpp"
#include "audio/log_targets.hpp"
#include "common/stop_signal.hpp"
#include "platform/loopback.hpp"

namespace corvane::audio {


struct LoopbackCaptureEnvironment {
    std::shared_ptr<platform::loopback::LoopbackSystem> system;
    ResamplerFactory make_resampler;
};
[[nodiscard]] LoopbackCaptureEnvironment default_loopback_environment();

void run_loopback_capture(StopReceiver stop, std::string session_id, ChunkSender chunks);
void run_loopback_capture_with(const LoopbackCaptureEnvironment& env, StopReceiver stop, std::string session_id,
                          ChunkSender chunks);

}  // namespace corvane::audio

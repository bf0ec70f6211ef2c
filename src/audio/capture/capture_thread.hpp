#pragma once
// A capture thread: a plain OS thread with its stop sender, stopped and joined at the capture's end.

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "audio/capture/chunk_channel.hpp"
#include "common/error.hpp"
#include "common/stop_signal.hpp"

namespace corvane::audio {

// The bodies of the two capture threads. They push 16 kHz mono chunks with blocking sends and
// end when the stop receiver fires or their channel closes.
using MicCaptureBody = std::function<void(std::optional<std::string> mic_device, std::string session_id,
                                          StopReceiver stop, ChunkSender chunks)>;
using LoopbackCaptureBody = std::function<void(StopReceiver stop, std::string session_id, ChunkSender chunks)>;

// The first eight bytes of the session id, cut back to a character boundary.
[[nodiscard]] std::string short_session_id(std::string_view session_id);
// The longest prefix of `name` that fits the OS's 15-byte thread names, on a character boundary.
[[nodiscard]] std::string os_thread_name(std::string_view name);

class CaptureThread {
public:
    // Starts `body` on a thread named `name` (the OS keeps what fits); an exception inside the
    // body ends the thread and is otherwise ignored. With `audio_priority` the thread first asks
    // for audio scheduling (common/thread_priority.hpp).
    [[nodiscard]] static Result<CaptureThread> spawn(std::string name, std::function<void(StopReceiver)> body,
                                                     bool audio_priority = false);

    CaptureThread(CaptureThread&&) = default;
    CaptureThread& operator=(CaptureThread&&) = default;
    ~CaptureThread();

    // Sends the stop message, waits for the thread and releases the sender.
    void stop_and_join();

private:
    CaptureThread(StopSender stop, std::thread thread) : stop_(std::move(stop)), thread_(std::move(thread)) {}
    std::optional<StopSender> stop_;
    std::thread thread_;
};

}  // namespace corvane::audio

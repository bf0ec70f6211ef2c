#pragma once
// One WebSocket connection's worth of a capture: hello, the reader task, the five-way wait,
// the frame steps, goodbye, close and the wait for the reader.

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "audio/audio_event.hpp"
#include "audio/capture_config.hpp"
#include "audio/session/frame_loop_state.hpp"
#include "audio/session/ws_connection.hpp"
#include "common/error.hpp"
#include "common/json.hpp"

namespace corvane::audio {

struct SessionTiming {
    std::chrono::milliseconds ping_period{30000};
    // How long the end of a session (goodbye, close and the service's answer to it) may take
    // before the connection is dropped.
    std::chrono::milliseconds reader_wait{5000};
    // How long a send already under way when the stop comes may still take. A peer that reads
    // takes it within milliseconds, and then hears the goodbye; a peer that stopped reading has
    // its connection dropped after this, rather than after the send's own bound.
    std::chrono::milliseconds stop_send_grace{2000};
};

[[nodiscard]] std::string hello_message(const CaptureConfig& config);
// Compact JSON with object keys in ascending order; "" when the value cannot be written.
[[nodiscard]] std::string sorted_compact(const Json& value);

// Success when the stop signal (or a closed stop channel) ended the session.
[[nodiscard]] boost::asio::awaitable<Result<void>> run_session(std::shared_ptr<WsConnection> conn,
                                                               const CaptureConfig& config,
                                                               const AudioEventSink& emit, FrameLoopState& state,
                                                               const SessionTiming& timing);

}  // namespace corvane::audio

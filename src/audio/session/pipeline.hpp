#pragma once
// One capture from the open connection to its end: capture threads, recording, meeting log,
// processor, the sessions with reconnection, and the fixed end order.

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "audio/audio_event.hpp"
#include "audio/audio_state.hpp"
#include "audio/capture_config.hpp"
#include "audio/session/capture_services.hpp"
#include "audio/session/ws_connection.hpp"

namespace corvane::audio {

using StopChannel = AsyncChannel<StopSignal>;
using ControlChannel = AsyncChannel<ControlMessage>;

// Runs on the connection's executor (a strand of the runtime).
[[nodiscard]] boost::asio::awaitable<Result<void>> run_pipeline(std::shared_ptr<WsConnection> conn,
                                                                CaptureConfig config, AudioEventSink emit,
                                                                std::shared_ptr<StopChannel> stop_rx,
                                                                std::shared_ptr<ControlChannel> control_rx,
                                                                const CaptureServices& services);

}  // namespace corvane::audio

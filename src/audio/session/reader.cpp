#include "audio/session/reader.hpp"

#include "audio/session/bridge_message.hpp"
#include "common/env_flags.hpp"
#include "audio/log_targets.hpp"
#include "common/log.hpp"

namespace corvane::audio {

void handle_server_text(const std::string& text, const AudioEventSink& emit) {
    auto message = parse_bridge_message(text);
    if (!message) {
        emit(ev::Warning{"unknown server message: " + text});
        return;
    }
    AudioEvent event = to_audio_event(*message);
    if (log_transcripts_enabled()) {
        log::debug(kAudioTarget, "[audio-ws] raw message: {}", text);
    } else if (log_verbose_enabled()) {
        log::debug(kAudioTarget, "[audio-ws] message: {}", audio_event_summary(event));
    }
    emit(event);
}

boost::asio::awaitable<void> read_server_messages(std::shared_ptr<WsConnection> conn, AudioEventSink emit,
                                                  std::shared_ptr<ServerNote> note) {
    for (;;) {
        WsReadItem item = co_await conn->read();
        switch (item.kind) {
            case WsReadItem::Kind::End: co_return;
            case WsReadItem::Kind::Error: note->set("WS read error: " + item.error); co_return;
            case WsReadItem::Kind::Close: {
                const std::string suffix = item.close_has_payload ? " (" + item.close_reason + ")" : "";
                note->set("server closed WS" + suffix);
                emit(ev::Warning{"server closed the WebSocket connection" + suffix});
                co_return;
            }
            case WsReadItem::Kind::Binary: break;
            case WsReadItem::Kind::Text: handle_server_text(item.data, emit); break;
        }
    }
}

}  // namespace corvane::audio

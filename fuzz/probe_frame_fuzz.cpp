// The bytes a peer on a loopback port sends once the health probe's handshake is through: the
// probe reads frames from them until it has seen the daemon announce its state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/daemon_spawner/probe.hpp"
#include "plugins/daemon_spawner/ws_frames.hpp"

namespace ds = corvane::plugins::daemon_spawner;
using Status = ds::DecodedFrame::Status;

namespace {

void check(std::string_view buffer, std::uint64_t max_payload) {
    const auto frame = ds::decode_frame(buffer, max_payload);
    (void)ds::announces_app_state(frame);
    if (frame.status == Status::TooLarge && frame.announced <= max_payload) std::abort();
    if (frame.status != Status::Complete) return;
    if (frame.announced > max_payload || frame.payload.size() != frame.announced) std::abort();
    // The probe drops the consumed bytes and reads the next frame from the rest.
    if (frame.consumed < 2 || frame.consumed > buffer.size()) std::abort();
    if (frame.consumed - frame.payload.size() > 14) std::abort();  // the longest header
    // One byte short of the frame, the probe must wait for more rather than act on a part.
    if (ds::decode_frame(buffer.substr(0, frame.consumed - 1), max_payload).status == Status::Complete) {
        std::abort();
    }
    if (frame.opcode == 1) {
        const auto sent = ds::masked_text_frame(frame.payload);
        const auto back = ds::decode_frame(sent, max_payload);
        if (back.status != Status::Complete || back.opcode != 1 || back.payload != frame.payload ||
            back.consumed != sent.size()) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view buffer(reinterpret_cast<const char*>(data), size);
    // The probe's own limit, and one small enough that the engine reaches both sides of it.
    const ds::ProbeSettings settings;
    check(buffer, 64);
    // The frames the probe examines in turn, each read from what the one before left.
    for (std::size_t i = 0; i < settings.frames_examined; ++i) {
        check(buffer, settings.max_frame_bytes);
        const auto frame = ds::decode_frame(buffer, settings.max_frame_bytes);
        if (frame.status != Status::Complete) break;
        buffer.remove_prefix(frame.consumed);
    }
    return 0;
}

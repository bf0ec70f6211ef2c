#pragma once
// System loopback: what the default playback device plays, read as event-driven packets of
// interleaved 32-bit floats. The calls follow the order a capture makes them: initialise the
// thread, enumerator, default render endpoint, audio client, mix format, loopback
// initialisation with an event, capture client, start, then packets (next size, get, release)
// until stop.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "common/error.hpp"

namespace corvane::platform::loopback {

struct MixFormat {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::uint16_t bits_per_sample = 0;
};

enum class WaitResult : std::uint8_t { Signalled, Timeout, Failed };

// Auto-reset: a wait that returns Signalled consumes the signal.
class CaptureEvent {
public:
    virtual ~CaptureEvent() = default;
    [[nodiscard]] virtual WaitResult wait(std::chrono::milliseconds timeout) = 0;
    // Wakes the waiter: a packet is ready, or the capture is stopping.
    virtual void set() = 0;
};

struct Packet {
    std::span<const float> data;  // frames × channels samples; empty when silent
    std::uint32_t frames = 0;
    bool silent = false;          // the packet carries no sound: skip it
};

class CaptureClient {
public:
    virtual ~CaptureClient() = default;
    // Frames in the next packet; 0 when none is ready.
    [[nodiscard]] virtual Result<std::uint32_t> next_packet_size() = 0;
    // The next packet; its data stays valid until release_buffer.
    [[nodiscard]] virtual Result<Packet> get_buffer() = 0;
    [[nodiscard]] virtual Result<void> release_buffer(std::uint32_t frames) = 0;
};

class AudioClient {
public:
    virtual ~AudioClient() = default;
    [[nodiscard]] virtual Result<MixFormat> mix_format() = 0;
    [[nodiscard]] virtual Result<void> initialize_loopback(const MixFormat& format,
                                                           std::chrono::microseconds buffer_duration) = 0;
    [[nodiscard]] virtual Result<void> set_event_handle(std::shared_ptr<CaptureEvent> event) = 0;
    [[nodiscard]] virtual Result<std::unique_ptr<CaptureClient>> capture_client() = 0;
    [[nodiscard]] virtual Result<void> start() = 0;
    [[nodiscard]] virtual Result<void> stop() = 0;
};

class RenderEndpoint {
public:
    virtual ~RenderEndpoint() = default;
    [[nodiscard]] virtual Result<std::unique_ptr<AudioClient>> activate_audio_client() = 0;
};

class DeviceEnumerator {
public:
    virtual ~DeviceEnumerator() = default;
    [[nodiscard]] virtual Result<std::unique_ptr<RenderEndpoint>> default_render_endpoint() = 0;
};

class LoopbackSystem {
public:
    virtual ~LoopbackSystem() = default;
    // Per-thread set-up before any other call, and its undoing at the end.
    [[nodiscard]] virtual Result<void> initialize_thread() = 0;
    virtual void uninitialize_thread() = 0;
    [[nodiscard]] virtual Result<std::unique_ptr<DeviceEnumerator>> create_enumerator() = 0;
    [[nodiscard]] virtual Result<std::shared_ptr<CaptureEvent>> create_event() = 0;
};

}  // namespace corvane::platform::loopback

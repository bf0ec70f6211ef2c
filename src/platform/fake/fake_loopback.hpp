#pragma once
// A scripted loopback for tests: a mix format, packets the test queues (each signals the
// event), a failure at any chosen call, and the record of the calls made.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/loopback.hpp"

namespace corvane::platform::fake {

enum class LoopbackCall : std::uint8_t {
    InitializeThread,
    CreateEnumerator,
    DefaultRenderEndpoint,
    ActivateAudioClient,
    MixFormat,
    InitializeLoopback,
    CreateEvent,
    SetEventHandle,
    CaptureClient,
    Start,
    NextPacketSize,
    GetBuffer,
    ReleaseBuffer,
    Stop,
    ReleaseCaptureClient,
    ReleaseAudioClient,
    ReleaseEndpoint,
    ReleaseEnumerator,
    UninitializeThread,
};

class FakeLoopbackSystem final : public loopback::LoopbackSystem {
public:
    struct FakePacket {
        std::vector<float> interleaved;
        std::uint32_t frames = 0;
        std::uint32_t reported_frames = 0;  // what the next-packet-size call says
        bool silent = false;
    };

    struct State {
        std::mutex mu;
        std::condition_variable cv;
        loopback::MixFormat format{48000, 2, 32};
        std::optional<std::pair<LoopbackCall, Error>> failure;
        std::deque<FakePacket> packets;
        std::vector<LoopbackCall> calls;
        std::shared_ptr<loopback::CaptureEvent> event;
        std::optional<loopback::MixFormat> initialized_with;
        std::optional<std::chrono::microseconds> buffer_duration;
        bool started = false;

        // Records the call; returns the scripted failure for it.
        std::optional<Error> enter(LoopbackCall call);
        void record(LoopbackCall call);
    };

    FakeLoopbackSystem();

    // Scripting.
    void set_mix_format(loopback::MixFormat format);
    void fail_at(LoopbackCall call, Error error);
    // Queues a packet of interleaved samples (frames = samples / channels) and signals the event.
    void push_packet(std::vector<float> interleaved, bool silent = false);
    void push_empty_packet();  // announced, but 0 frames when fetched

    // Observing.
    [[nodiscard]] std::vector<LoopbackCall> calls() const;
    [[nodiscard]] std::size_t queued_packets() const;
    bool wait_for_call(LoopbackCall call, std::chrono::milliseconds timeout);
    bool wait_until_drained(std::chrono::milliseconds timeout);
    [[nodiscard]] std::optional<loopback::MixFormat> initialized_with() const;
    [[nodiscard]] std::optional<std::chrono::microseconds> buffer_duration() const;

    Result<void> initialize_thread() override;
    void uninitialize_thread() override;
    Result<std::unique_ptr<loopback::DeviceEnumerator>> create_enumerator() override;
    Result<std::shared_ptr<loopback::CaptureEvent>> create_event() override;

private:
    std::shared_ptr<State> s_ = std::make_shared<State>();
};

}  // namespace corvane::platform::fake

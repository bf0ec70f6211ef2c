#include "platform/linux/pulse_loopback.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/linux/pulse_connection.hpp"
#include "platform/linux/pulse_record_stream.hpp"
#include "platform/auto_reset_event.hpp"

namespace corvane::platform::pulse {
namespace {

using namespace loopback;


// What the audio client and its capture client share; guarded by the connection's loop lock.
struct LoopbackStream {
    std::shared_ptr<Connection> connection;
    std::unique_ptr<RecordStream> record;
    std::shared_ptr<AutoResetEvent> event;
    std::uint16_t channels = 0;
    std::optional<Error> failure;

    void notify() {
        if (event) event->set();
    }
};

class PulseCaptureClient final : public CaptureClient {
public:
    explicit PulseCaptureClient(std::shared_ptr<LoopbackStream> s) : s_(std::move(s)) {}

    Result<std::uint32_t> next_packet_size() override {
        Connection::Lock lock(*s_->connection);
        if (auto r = peek_locked(); !r) return std::unexpected(r.error());
        return frames_;
    }

    Result<Packet> get_buffer() override {
        Connection::Lock lock(*s_->connection);
        if (auto r = peek_locked(); !r) return std::unexpected(r.error());
        Packet p;
        p.frames = frames_;
        p.silent = silent_;
        if (!silent_) p.data = std::span<const float>(samples_.data(), samples_.size());
        return p;
    }

    Result<void> release_buffer(std::uint32_t) override {
        Connection::Lock lock(*s_->connection);
        // What the packet held left the stream when it was taken.
        peeked_ = false;
        frames_ = 0;
        return {};
    }

private:
    // Takes everything the stream holds as one packet, held until it is released; lock held.
    // The server hands data over in the pieces the device rendered, often a few ms each: one
    // packet for all of them costs the capture thread one pass through its loop, not one a piece.
    // A hole in the recording is heard as silence; a packet with nothing but zeros is silent.
    Result<void> peek_locked() {
        if (s_->failure) return std::unexpected(*s_->failure);
        if (!s_->record) return fail("loopback stream closed");
        if (peeked_) return {};
        pa_stream* stream = s_->record->stream();
        const std::size_t frame = sizeof(float) * s_->channels;
        samples_.clear();
        bool any_data = false;
        for (;;) {
            const void* data = nullptr;
            std::size_t n = 0;
            if (pa_stream_peek(stream, &data, &n) < 0) return std::unexpected(s_->connection->failure("pa_stream_peek"));
            if (n == 0) break;
            const std::size_t old = samples_.size();
            samples_.resize(old + n / sizeof(float));
            if (data == nullptr) {
                std::fill(samples_.begin() + static_cast<std::ptrdiff_t>(old), samples_.end(), 0.0F);
            } else {
                std::memcpy(samples_.data() + old, data, (samples_.size() - old) * sizeof(float));
                any_data = true;
            }
            if (pa_stream_drop(stream) < 0) return std::unexpected(s_->connection->failure("pa_stream_drop"));
        }
        frames_ = static_cast<std::uint32_t>(samples_.size() * sizeof(float) / frame);
        samples_.resize(static_cast<std::size_t>(frames_) * s_->channels);
        if (frames_ == 0) return {};
        peeked_ = true;
        silent_ = !any_data || std::all_of(samples_.begin(), samples_.end(), [](float v) { return v == 0.0F; });
        return {};
    }

    std::shared_ptr<LoopbackStream> s_;
    bool peeked_ = false;
    bool silent_ = false;
    std::uint32_t frames_ = 0;
    std::vector<float> samples_;
};

class PulseAudioClient final : public AudioClient {
public:
    PulseAudioClient(std::shared_ptr<Connection> c, SinkInfo sink) : sink_(std::move(sink)) {
        s_ = std::make_shared<LoopbackStream>();
        s_->connection = std::move(c);
    }
    ~PulseAudioClient() override {
        if (s_->record) s_->record.reset();
    }
    PulseAudioClient(const PulseAudioClient&) = delete;
    PulseAudioClient& operator=(const PulseAudioClient&) = delete;

    Result<MixFormat> mix_format() override {
        if (!pa_sample_spec_valid(&sink_.spec)) return fail("playback device '{}' reports no valid format", sink_.description);
        return MixFormat{sink_.spec.rate, sink_.spec.channels, 32};
    }

    Result<void> initialize_loopback(const MixFormat& format, std::chrono::microseconds) override {
        if (s_->record) return fail("loopback stream already initialised");
        if (sink_.monitor_source.empty()) return fail("playback device '{}' has no monitor", sink_.description);
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_FLOAT32NE;
        spec.rate = format.sample_rate;
        spec.channels = static_cast<std::uint8_t>(format.channels);
        s_->channels = format.channels;
        std::weak_ptr<LoopbackStream> weak = s_;
        auto record = RecordStream::connect(
            s_->connection, "system audio", spec, sink_.monitor_source,
            [weak](pa_stream*, std::size_t) {
                if (auto s = weak.lock()) s->notify();
            },
            [weak](const Error& e) {
                if (auto s = weak.lock()) {
                    s->failure = e;
                    s->notify();
                }
            });
        if (!record) return std::unexpected(record.error());
        s_->record = std::move(*record);
        return {};
    }

    Result<void> set_event_handle(std::shared_ptr<CaptureEvent> event) override {
        auto typed = std::dynamic_pointer_cast<AutoResetEvent>(event);
        if (!typed) return fail("not an event of this backend");
        Connection::Lock lock(*s_->connection);
        s_->event = std::move(typed);
        return {};
    }

    Result<std::unique_ptr<CaptureClient>> capture_client() override {
        if (!s_->record) return fail("loopback stream not initialised");
        return std::unique_ptr<CaptureClient>(std::make_unique<PulseCaptureClient>(s_));
    }

    Result<void> start() override {
        if (!s_->record) return fail("loopback stream not initialised");
        return s_->record->set_corked(false);
    }

    Result<void> stop() override {
        if (!s_->record) return fail("loopback stream not initialised");
        return s_->record->set_corked(true);
    }

private:
    SinkInfo sink_;
    std::shared_ptr<LoopbackStream> s_;
};

class PulseRenderEndpoint final : public RenderEndpoint {
public:
    PulseRenderEndpoint(std::shared_ptr<Connection> c, SinkInfo sink) : c_(std::move(c)), sink_(std::move(sink)) {}
    Result<std::unique_ptr<AudioClient>> activate_audio_client() override {
        return std::unique_ptr<AudioClient>(std::make_unique<PulseAudioClient>(c_, sink_));
    }

private:
    std::shared_ptr<Connection> c_;
    SinkInfo sink_;
};

class PulseEnumerator final : public DeviceEnumerator {
public:
    explicit PulseEnumerator(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
    Result<std::unique_ptr<RenderEndpoint>> default_render_endpoint() override {
        // The default sink's own monitor: "@DEFAULT_MONITOR@" resolves to the default source on
        // some pulse servers.
        const auto deadline = std::chrono::steady_clock::now() + kServerReplyBound;
        auto server = c_->server_info(deadline);
        if (!server) return std::unexpected(server.error());
        if (server->default_sink.empty()) return fail("no default playback device");
        auto sink = c_->sink(server->default_sink, deadline);
        if (!sink) return std::unexpected(sink.error());
        return std::unique_ptr<RenderEndpoint>(std::make_unique<PulseRenderEndpoint>(c_, std::move(*sink)));
    }

private:
    std::shared_ptr<Connection> c_;
};

}  // namespace

Result<std::unique_ptr<DeviceEnumerator>> PulseLoopbackSystem::create_enumerator() {
    auto c = Connection::shared("corvane-hud");
    if (!c) return std::unexpected(c.error());
    return std::unique_ptr<DeviceEnumerator>(std::make_unique<PulseEnumerator>(std::move(*c)));
}

Result<std::shared_ptr<CaptureEvent>> PulseLoopbackSystem::create_event() {
    return std::shared_ptr<CaptureEvent>(std::make_shared<AutoResetEvent>());
}

}  // namespace corvane::platform::pulse

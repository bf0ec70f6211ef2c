#include "audio/capture/loopback_capture.hpp"

#include <algorithm>

#include "audio/dsp/downmix.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace {

using namespace platform::loopback;

constexpr std::chrono::microseconds kBufferDuration{100'000};
// The event wakes the thread for a packet or the stop; this bounds a wait all the same.
constexpr std::chrono::milliseconds kEventWait{1000};

template <class T>
Result<std::unique_ptr<T>> non_null(Result<std::unique_ptr<T>> r, std::string_view what) {
    if (r && !*r) return fail("{} returned no object", what);
    return r;
}

// Packets until a stop message or the pipeline's end. Fails on any call failure.
Result<void> capture_packets(CaptureEvent& event, CaptureClient& capture, std::uint16_t channels,
                             ChunkAssembler& assembler, const StopReceiver& stop, const ChunkSender& chunks) {
    for (;;) {
        if (stop.stopped()) return {};
        if (event.wait(kEventWait) == WaitResult::Timeout) continue;
        for (;;) {
            auto size = capture.next_packet_size();
            if (!size) return std::unexpected(size.error());
            if (*size == 0) break;
            auto packet = capture.get_buffer();
            if (!packet) return std::unexpected(packet.error());
            const std::uint32_t frames = packet->frames;
            if (frames == 0 || packet->silent) {
                // Silence sends nothing at all: the session loop fills the gap itself.
                if (auto r = capture.release_buffer(frames); !r) return std::unexpected(r.error());
                continue;
            }
            const std::size_t wanted = static_cast<std::size_t>(frames) * channels;
            auto samples = packet->data.first(std::min(wanted, packet->data.size()));
            assembler.append(downmix_to_mono(samples, channels));
            if (!blocking_send_all(chunks, assembler.ready_chunks(), stop)) {
                // The pipeline is gone: a normal end.
                if (auto r = capture.release_buffer(frames); !r) return std::unexpected(r.error());
                return {};
            }
            if (auto r = capture.release_buffer(frames); !r) return std::unexpected(r.error());
        }
    }
}

Result<void> capture_session(const LoopbackCaptureEnvironment& env, const StopReceiver& stop,
                             const std::string& session_id, const ChunkSender& chunks) {
    LoopbackSystem& system = *env.system;
    auto enumerator = non_null(system.create_enumerator(), "create_enumerator");
    if (!enumerator) return std::unexpected(enumerator.error());
    auto endpoint = non_null((*enumerator)->default_render_endpoint(), "default_render_endpoint");
    if (!endpoint) return std::unexpected(endpoint.error());
    auto client = non_null((*endpoint)->activate_audio_client(), "activate_audio_client");
    if (!client) return std::unexpected(client.error());
    log::info(kLoopbackTarget, "WASAPI system-wide loopback started; session={}", session_id);

    auto format = (*client)->mix_format();
    if (!format) return std::unexpected(format.error());
    log::info(kLoopbackTarget, "WASAPI capture: rate={} ch={} bits={}", format->sample_rate, format->channels,
              format->bits_per_sample);
    // Packets are read as 32-bit floats; anything else would be read as noise.
    if (format->bits_per_sample != 32 || format->channels == 0) {
        return fail("unsupported mix format: {} bits per sample, {} channels", format->bits_per_sample,
                    format->channels);
    }
    if (auto r = (*client)->initialize_loopback(*format, kBufferDuration); !r) return std::unexpected(r.error());
    auto event = system.create_event();
    if (!event) return std::unexpected(event.error());
    if (!*event) return fail("create_event returned no event");
    if (auto r = (*client)->set_event_handle(*event); !r) return std::unexpected(r.error());
    auto capture = non_null((*client)->capture_client(), "capture_client");
    if (!capture) return std::unexpected(capture.error());
    if (auto r = (*client)->start(); !r) return std::unexpected(r.error());
    stop.on_stop([e = *event] { e->set(); });

    const std::uint32_t rate = format->sample_rate;
    const std::size_t n = chunk_size_for(rate);
    std::unique_ptr<ChunkResampler> resampler;
    if (rate != kCaptureRate) {
        auto made = env.make_resampler(rate, n);
        if (!made) return std::unexpected(made.error());
        resampler = std::move(*made);
    }
    ChunkAssembler assembler(n, std::move(resampler), kLoopbackTarget, "loopback");

    if (auto r = capture_packets(**event, **capture, format->channels, assembler, stop, chunks); !r) {
        return std::unexpected(r.error());
    }
    if (auto r = (*client)->stop(); !r) return std::unexpected(r.error());
    (*capture).reset();
    (*event).reset();
    (*client).reset();
    log::info(kLoopbackTarget, "WASAPI system-wide loopback stopped; session={}", session_id);
    return {};
}

}  // namespace

void run_loopback_capture_with(const LoopbackCaptureEnvironment& env, StopReceiver stop, std::string session_id,
                          ChunkSender chunks) {
    if (auto r = env.system->initialize_thread(); !r) {
        log::error(kLoopbackTarget, "CoInitializeEx: {}", r.error());
        return;
    }
    if (auto r = capture_session(env, stop, session_id, chunks); !r) {
        log::error(kLoopbackTarget, "WASAPI loopback failed: {}", r.error());
    }
    env.system->uninitialize_thread();
}

}  // namespace corvane::audio

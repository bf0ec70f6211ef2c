#include "audio/capture/mic_capture.hpp"

#include "audio/dsp/downmix.hpp"
#include "audio/capture/mic_diagnostics.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace {

// The thread sleeps until a buffer, the device's end or the stop wakes it; this bounds a wait
// all the same.
constexpr std::chrono::milliseconds kIdleWait{1000};

Result<platform::DevicePtr> choose_device(platform::AudioHost& host, const std::optional<std::string>& wanted) {
    if (!wanted) {
        auto device = host.default_input_device();
        if (!device) return fail("no default input device");
        return device;
    }
    auto devices = platform::input_devices(host);
    if (!devices) return std::unexpected(devices.error());
    for (auto& device : *devices) {
        auto name = device->name();
        if (name && *name == *wanted) return device;
    }
    return fail("input device '{}' not found", *wanted);
}

template <class T>
std::vector<float> to_floats(std::span<const T> data) {
    std::vector<float> out(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) out[i] = sample_to_float(data[i]);
    return out;
}

// The callback for the device's sample type; it owns `out`.
Result<platform::InputDataCallback> data_callback(platform::SampleType type, std::uint16_t channels,
                                                  MonoBuffers out) {
    using platform::SampleType;
    switch (type) {
        case SampleType::F32:
            return platform::InputDataCallback(
                std::function<void(std::span<const float>)>([channels, out](std::span<const float> d) {
                    on_mic_data_f32(d, channels, out);
                }));
        case SampleType::I16:
            return platform::InputDataCallback(
                std::function<void(std::span<const std::int16_t>)>([channels, out](std::span<const std::int16_t> d) {
                    on_mic_data_i16(d, channels, out);
                }));
        case SampleType::U16:
            return platform::InputDataCallback(
                std::function<void(std::span<const std::uint16_t>)>([channels, out](std::span<const std::uint16_t> d) {
                    on_mic_data_u16(d, channels, out);
                }));
        default: return fail("unsupported sample format: {}", platform::sample_type_name(type));
    }
}

}  // namespace

void on_mic_data_f32(std::span<const float> data, std::uint16_t channels, const MonoBuffers& out) {
    (void)out.try_send(downmix_to_mono(data, channels));
}

void on_mic_data_i16(std::span<const std::int16_t> data, std::uint16_t channels, const MonoBuffers& out) {
    auto floats = to_floats(data);
    (void)out.try_send(downmix_to_mono(floats, channels));
}

void on_mic_data_u16(std::span<const std::uint16_t> data, std::uint16_t channels, const MonoBuffers& out) {
    auto floats = to_floats(data);
    (void)out.try_send(downmix_to_mono(floats, channels));
}

void on_mic_stream_error(const Error& error) {
    log::error(kMicTarget, "audio device layer stream error: {}", error);
}

Result<void> run_mic_capture_with(const MicCaptureEnvironment& env, std::optional<std::string> mic_device,
                             std::string session_id, StopReceiver stop, ChunkSender chunks) {
    // Device choice, format, stream.
    auto device = choose_device(*env.audio, mic_device);
    if (!device) return std::unexpected(device.error());
    auto format = (*device)->default_input_format();
    if (!format) return std::unexpected(format.error());
    const std::uint32_t rate = format->sample_rate;
    const std::uint16_t channels = format->channels;
    const std::size_t n = chunk_size_for(rate);

    auto [buffers_tx, buffers_rx] = make_handover<std::vector<float>>(kMicHandoverCapacity);
    // The stream's callback holds the only sending end: releasing the stream closes the hand-over.
    auto callback = data_callback(format->sample_type, channels, std::move(buffers_tx));
    if (!callback) return std::unexpected(callback.error());
    auto stream = (*device)->build_input_stream(platform::StreamConfig{channels, rate}, std::move(*callback),
                                                on_mic_stream_error);
    if (!stream) return std::unexpected(stream.error());
    if (auto played = (*stream)->play(); !played) return std::unexpected(played.error());

    std::unique_ptr<ChunkResampler> resampler;
    if (rate != kCaptureRate) {
        auto made = env.make_resampler(rate, n);
        if (!made) return std::unexpected(made.error());
        resampler = std::move(*made);
    }
    MicDiagnostics diagnostics(session_id, rate, env.now());
    ChunkAssembler assembler(n, std::move(resampler), kMicTarget, "mic");

    // Capture until stopped.
    stop.on_stop(buffers_rx.waker());
    std::vector<float> buffer;
    while (!stop.stopped()) {
        const auto status = buffers_rx.receive_for(kIdleWait, buffer);
        if (status == HandoverStatus::Closed) break;
        if (status == HandoverStatus::Timeout) continue;
        diagnostics.observe(buffer, env.now());
        assembler.append(buffer);
        // A pipeline that stopped listening drops chunks; only the stop signal ends capture.
        (void)blocking_send_all(chunks, assembler.ready_chunks(), stop);
    }
    (*stream).reset();
    return {};
}

}  // namespace corvane::audio

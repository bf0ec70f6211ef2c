#include "audio/dsp/processor.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "common/log.hpp"

namespace corvane::audio {

namespace {

void drop_front(std::vector<float>& v, std::size_t n) { v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n)); }

void append(std::vector<float>& v, std::span<const float> s) { v.insert(v.end(), s.begin(), s.end()); }

template <class T>
void saturating_increment(T& count) {
    if (count < std::numeric_limits<T>::max()) ++count;
}

Error vad_error(const vad::VadError& e) { return Error(e.message()); }

// Appends `in` to `pending` and hands on every complete block of `block` samples, as if the
// whole input were appended first and blocks taken from the front. A block that fails is lost;
// what came after it stays in `pending` for the next call, which may then hold several blocks:
// those go first.
template <class OnBlock>
Result<void> feed_blocks(std::vector<float>& pending, std::span<const float> in, std::size_t block, OnBlock&& on_block) {
    for (;;) {
        Result<void> r;
        if (pending.size() >= block) {
            r = on_block(std::span<const float>(pending.data(), block));
            drop_front(pending, block);
        } else if (in.empty()) {
            return {};
        } else if (pending.empty() && in.size() >= block) {
            r = on_block(in.first(block));
            in = in.subspan(block);
        } else {
            const std::size_t take = std::min(block - pending.size(), in.size());
            append(pending, in.first(take));
            in = in.subspan(take);
            continue;
        }
        if (!r) {
            append(pending, in);
            return r;
        }
    }
}

}  // namespace

vad::VadConfig mic_vad_config() {
    return vad::VadConfig{
        .min_speech_frames = 2,
        .min_silence_frames = 8,
        .hangover_frames = 2,
        .threshold = std::bit_cast<float>(0x3F71C843U),
    };
}

Result<AudioProcessor> AudioProcessor::create() {
    auto vad = vad::new_vad_session(16000, mic_vad_config());
    if (!vad) return std::unexpected(vad_error(vad.error()).context("build halvet session"));
    auto up = SincResampler::create(3.0, mic_frame_len);
    if (!up) return std::unexpected(std::move(up).error().context("build 16kHz->48kHz resampler for RNNoise"));
    auto down = SincResampler::create(1.0 / 3.0, upsampled_chunk_len);
    if (!down) return std::unexpected(std::move(down).error().context("build 48kHz->16kHz resampler for RNNoise"));
    auto denoiser = make_rnnoise_denoiser();
    if (!denoiser) return std::unexpected(std::move(denoiser).error());
    return AudioProcessor(std::move(*vad), std::make_unique<SincResampler>(std::move(*up)),
                          std::make_unique<SincResampler>(std::move(*down)), std::move(*denoiser));
}

AudioProcessor::AudioProcessor(vad::VadSession vad, std::unique_ptr<ChunkResampler> upsampler,
                               std::unique_ptr<ChunkResampler> downsampler, std::unique_ptr<Denoiser> denoiser)
    : vad_(std::move(vad)), up_(std::move(upsampler)), down_(std::move(downsampler)), denoiser_(std::move(denoiser)) {
    // Room for two blocks each is all they need: blocks are handed on as soon as they are
    // complete, so the frame loop never grows them.
    denoise_in_.reserve(2 * denoise_frame_len);
    denoised_.reserve(2 * upsampled_chunk_len);
    output_.reserve(2 * mic_frame_len);
    detector_in_.reserve(2 * detector_frame_len);
}

Result<void> AudioProcessor::denoise(std::span<const float> frame) {
    auto up = up_->process(frame);
    if (!up) return std::unexpected(std::move(up).error().context("upsample mic frame to 48kHz"));
    std::array<float, denoise_frame_len> block{};
    std::array<float, denoise_frame_len> cleaned{};
    (void)feed_blocks(denoise_in_, *up, denoise_frame_len, [&](std::span<const float> samples) -> Result<void> {
        for (std::size_t i = 0; i < denoise_frame_len; ++i) block[i] = samples[i] * denoise_scale;
        (void)denoiser_->process_frame(block, cleaned);
        for (float& v : cleaned) v *= denoise_unscale;
        append(denoised_, cleaned);
        return {};
    });

    const std::size_t chunk = down_->chunk_size();
    while (denoised_.size() >= chunk) {
        auto down = down_->process(std::span<const float>(denoised_.data(), chunk));
        drop_front(denoised_, chunk);  // taken, whether or not the downsampler accepted them
        if (!down) return std::unexpected(std::move(down).error().context("downsample denoised frame to 16kHz"));
        append(output_, *down);
    }
    return {};
}

void AudioProcessor::note_underrun() {
    saturating_increment(underruns_);
    if (underruns_ == 1 || underruns_ % 1000 == 0) {
        log::warn(kProcessorTarget, "[windows-denoise] RNNoise pipeline underrun (#{})", underruns_);
    }
}

Result<ProcessedFrame> AudioProcessor::process(std::span<const float> frame) {
    if (auto done = denoise(frame); !done) return std::unexpected(std::move(done).error().context("denoise mic frame"));

    ProcessedFrame result;
    if (output_.size() >= frame.size()) {
        result.samples.assign(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(frame.size()));
        drop_front(output_, frame.size());
    } else {
        note_underrun();
        result.samples.assign(frame.begin(), frame.end());
    }

    auto detected = feed_blocks(detector_in_, result.samples, detector_frame_len,
                                [&](std::span<const float> samples) -> Result<void> {
                                    const auto decision = vad::detect_frame(vad_, samples);
                                    if (!decision) return std::unexpected(vad_error(decision.error()));
                                    last_speech_ = *decision;
                                    return {};
                                });
    if (!detected) return std::unexpected(std::move(detected).error().context("halvet detect_frame"));
    result.speech = last_speech_;
    return result;
}

ProcessedFrame process_mic_frame(AudioProcessor& processor, std::span<const float> frame,
                                 std::uint32_t& fallback_count, MeetingLogSink* meeting_log) {
    auto processed = processor.process(frame);
    if (processed) return std::move(*processed);

    const Error& error = processed.error();
    saturating_increment(fallback_count);
    if (fallback_count == 1) {
        log::warn(kAudioTarget, "audio processor failed, falling back to unprocessed mic frame: {:#}", error);
        if (meeting_log != nullptr) meeting_log->meeting_log_line(fmt::format("processor: fallback error — {:#}", error));
    } else {
        log::debug(kAudioTarget, "audio processor fallback #{}: {:#} (suppressing further warns)", fallback_count,
                   error);
        if (meeting_log != nullptr) {
            meeting_log->meeting_log_line(fmt::format("processor: fallback #{} — {:#}", fallback_count, error));
        }
    }
    return ProcessedFrame{std::vector<float>(frame.begin(), frame.end()), false};
}

}  // namespace corvane::audio

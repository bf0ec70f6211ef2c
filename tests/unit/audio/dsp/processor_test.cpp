#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/dsp/processor.hpp"
#include "common/log.hpp"
#include "log_capture.hpp"
#include "speech_like.hpp"

namespace corvane::audio {
namespace {

using testing::speech_like;
using testing::white_noise;

// Stand-ins and probes for the chain's parts.
struct Probe {
    std::vector<std::size_t> up_out;
    std::size_t down_calls = 0;
    std::size_t denoise_blocks = 0;
    float denoise_peak = 0.0F;
};

class CountingResampler final : public ChunkResampler {
public:
    CountingResampler(std::unique_ptr<ChunkResampler> inner, Probe& probe, bool up)
        : inner_(std::move(inner)), probe_(probe), up_(up) {}
    Result<std::span<const float>> process(std::span<const float> chunk) override {
        auto r = inner_->process(chunk);
        if (r && up_) probe_.up_out.push_back(r->size());
        if (r && !up_) ++probe_.down_calls;
        return r;
    }
    std::size_t chunk_size() const override { return inner_->chunk_size(); }

private:
    std::unique_ptr<ChunkResampler> inner_;
    Probe& probe_;
    bool up_;
};

class CountingDenoiser final : public Denoiser {
public:
    CountingDenoiser(std::unique_ptr<Denoiser> inner, Probe& probe) : inner_(std::move(inner)), probe_(probe) {}
    float process_frame(std::span<const float, 480> in, std::span<float, 480> out) override {
        ++probe_.denoise_blocks;
        for (float v : in) probe_.denoise_peak = std::max(probe_.denoise_peak, std::abs(v));
        if (inner_) return inner_->process_frame(in, out);
        std::copy(in.begin(), in.end(), out.begin());
        return 0.0F;
    }

private:
    std::unique_ptr<Denoiser> inner_;
    Probe& probe_;
};

// A resampler that gives nothing back, or refuses every chunk.
class BrokenResampler final : public ChunkResampler {
public:
    BrokenResampler(std::size_t chunk, bool refuse) : chunk_(chunk), refuse_(refuse) {}
    Result<std::span<const float>> process(std::span<const float>) override {
        if (refuse_) return fail("resampler broke");
        return std::span<const float>();
    }
    std::size_t chunk_size() const override { return chunk_; }

private:
    std::size_t chunk_;
    bool refuse_;
};

std::unique_ptr<ChunkResampler> sinc(double ratio, std::size_t chunk) {
    auto r = SincResampler::create(ratio, chunk);
    EXPECT_TRUE(r);
    return std::make_unique<SincResampler>(std::move(*r));
}

vad::VadSession session(std::uint32_t rate = 16000) {
    auto s = vad::new_vad_session(rate, mic_vad_config());
    EXPECT_TRUE(s);
    return std::move(*s);
}

class MeetingLogDouble final : public MeetingLogSink {
public:
    void meeting_log_line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

class ProcessorTest : public ::testing::Test {
protected:
    corvane::testing::LogCapture logs;
};

std::span<const float> frame_at(const std::vector<float>& s, std::size_t k, std::size_t len = mic_frame_len) {
    return {s.data() + k * len, len};
}

TEST_F(ProcessorTest, DetectorThresholdBits) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(mic_vad_config().threshold), 0x3F71C843U);
    EXPECT_FLOAT_EQ(mic_vad_config().threshold, 0.944462F);
}

// Real chain, counted: every frame makes 4800 upsampled samples, ten blocks, one downsampler
// chunk and a full output frame, from the first frame on; the buffers never grow after it.
TEST_F(ProcessorTest, SteadyStateCounts) {
    Probe probe;
    auto rnnoise = make_rnnoise_denoiser();
    ASSERT_TRUE(rnnoise);
    AudioProcessor p(session(), std::make_unique<CountingResampler>(sinc(3.0, 1600), probe, true),
                     std::make_unique<CountingResampler>(sinc(1.0 / 3.0, 4800), probe, false),
                     std::make_unique<CountingDenoiser>(std::move(*rnnoise), probe));
    EXPECT_EQ(p.denoise_input().capacity(), 960U);
    EXPECT_EQ(p.denoised().capacity(), 9600U);
    EXPECT_EQ(p.output().capacity(), 3200U);
    EXPECT_EQ(p.detector_input().capacity(), 1024U);

    const auto input = speech_like(mic_frame_len * 40, 16000.0, 0.5);
    const float* buffers_after_first[4] = {};
    for (std::size_t k = 0; k < 40; ++k) {
        std::uint32_t fallbacks = 0;
        const auto out = process_mic_frame(p, frame_at(input, k), fallbacks, nullptr);
        ASSERT_EQ(fallbacks, 0U);
        ASSERT_EQ(out.samples.size(), mic_frame_len);
        ASSERT_EQ(probe.up_out.back(), 4800U) << k;
        ASSERT_EQ(probe.denoise_blocks, 10 * (k + 1)) << k;
        ASSERT_EQ(probe.down_calls, k + 1) << k;
        ASSERT_EQ(p.underruns(), 0U) << k;
        EXPECT_TRUE(p.denoise_input().empty());
        EXPECT_TRUE(p.denoised().empty());
        EXPECT_TRUE(p.output().empty());
        EXPECT_EQ(p.detector_input().size(), (mic_frame_len * (k + 1)) % 512);
        const float* now[4] = {p.denoise_input().data(), p.denoised().data(), p.output().data(),
                               p.detector_input().data()};
        if (k == 0) std::copy(std::begin(now), std::end(now), std::begin(buffers_after_first));
        for (int b = 0; b < 4; ++b) EXPECT_EQ(now[b], buffers_after_first[b]) << "buffer " << b << " moved at frame " << k;
    }
    // Scaled to the 16-bit range on the way in.
    EXPECT_GT(probe.denoise_peak, 0.4F * 32768.0F);
    EXPECT_LT(probe.denoise_peak, 0.6F * 32768.0F);
    EXPECT_TRUE(logs.records().empty());
}

// With an identity suppressor the chain gives back the input, delayed by the two resamplers.
TEST_F(ProcessorTest, ScalingRoundTripsThroughAnIdentitySuppressor) {
    Probe probe;
    AudioProcessor p(session(), sinc(3.0, 1600), sinc(1.0 / 3.0, 4800), std::make_unique<CountingDenoiser>(nullptr, probe));
    const auto input = testing::white_noise(mic_frame_len * 6, 0.05, 3);
    std::vector<float> out;
    for (std::size_t k = 0; k < 6; ++k) {
        auto r = p.process(frame_at(input, k));
        ASSERT_TRUE(r);
        out.insert(out.end(), r->samples.begin(), r->samples.end());
    }
    // 64 input samples at 16 kHz up, then 64 at 48 kHz down: 64 + 64/3 samples at 16 kHz. The
    // noise is broadband, so compare only the delayed low band loosely: correlation near 1.
    double xy = 0, xx = 0, yy = 0;
    const std::size_t delay = 85;  // 64 + 21.33, rounded
    for (std::size_t i = 2000; i + delay < out.size(); ++i) {
        const auto x = static_cast<double>(input[i]);
        const auto y = static_cast<double>(out[i + delay]);
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    EXPECT_GT(xy / std::sqrt(xx * yy), 0.8);
}

// The flag is the decision of the last complete detector frame, from an earlier call when the
// current one completes none. Short frames (160 samples with a matching upsampler) make that
// happen; a reference session fed the same cleaned samples gives the expected decisions.
TEST_F(ProcessorTest, DecisionCarriedFromEarlierCalls) {
    Probe probe;
    AudioProcessor p(session(), sinc(3.0, 160), sinc(1.0 / 3.0, 480), std::make_unique<CountingDenoiser>(nullptr, probe));
    auto reference = session();
    std::vector<float> pending;
    bool expected = false;

    auto input = speech_like(160 * 600, 16000.0, 0.6);
    const auto quiet = white_noise(input.size(), 0.001, 9);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = (i / 16000) % 2 == 0 ? quiet[i] : input[i] + quiet[i];

    std::size_t carried = 0, speech_calls = 0;
    for (std::size_t k = 0; k < 600; ++k) {
        auto r = p.process(frame_at(input, k, 160));
        ASSERT_TRUE(r);
        pending.insert(pending.end(), r->samples.begin(), r->samples.end());
        bool completed = false;
        while (pending.size() >= 512) {
            auto d = vad::detect_frame(reference, std::span<const float>(pending.data(), 512));
            ASSERT_TRUE(d);
            expected = *d;
            pending.erase(pending.begin(), pending.begin() + 512);
            completed = true;
        }
        ASSERT_EQ(r->speech, expected) << k;
        carried += completed ? 0U : 1U;
        speech_calls += r->speech ? 1U : 0U;
    }
    EXPECT_GT(carried, 300U);
    EXPECT_GT(speech_calls, 50U);
    EXPECT_LT(speech_calls, 550U);
}

TEST_F(ProcessorTest, WrongFrameLengthFallsBack) {
    auto p = AudioProcessor::create();
    ASSERT_TRUE(p) << fmt::format("{:#}", p.error());
    MeetingLogDouble meeting_log;
    std::uint32_t fallbacks = 0;
    const auto bad = speech_like(1599, 16000.0, 0.5);

    const auto first = process_mic_frame(*p, bad, fallbacks, &meeting_log);
    EXPECT_EQ(fallbacks, 1U);
    EXPECT_EQ(first.samples, bad);
    EXPECT_FALSE(first.speech);
    const std::string chain = "denoise mic frame: upsample mic frame to 48kHz: resampler chunk must be 1600 samples, got 1599";
    EXPECT_EQ(logs.messages(log::Level::Warn, "corvane_hud_lib::audio"),
              (std::vector<std::string>{"audio processor failed, falling back to unprocessed mic frame: " + chain}));
    EXPECT_EQ(meeting_log.lines, (std::vector<std::string>{"processor: fallback error — " + chain}));

    (void)process_mic_frame(*p, bad, fallbacks, &meeting_log);
    (void)process_mic_frame(*p, bad, fallbacks, nullptr);  // no meeting log: program log only
    EXPECT_EQ(fallbacks, 3U);
    EXPECT_EQ(logs.messages(log::Level::Warn).size(), 1U);
    EXPECT_EQ(logs.messages(log::Level::Debug, "corvane_hud_lib::audio"),
              (std::vector<std::string>{"audio processor fallback #2: " + chain + " (suppressing further warns)",
                                        "audio processor fallback #3: " + chain + " (suppressing further warns)"}));
    EXPECT_EQ(meeting_log.lines.size(), 2U);
    EXPECT_EQ(meeting_log.lines[1], "processor: fallback #2 — " + chain);
}

TEST_F(ProcessorTest, FallbackCountIsNeverReset) {
    auto p = AudioProcessor::create();
    ASSERT_TRUE(p);
    MeetingLogDouble meeting_log;
    std::uint32_t fallbacks = 0;
    const auto good = speech_like(mic_frame_len * 100, 16000.0, 0.5);
    const std::vector<float> bad(100, 0.1F);
    (void)process_mic_frame(*p, bad, fallbacks, &meeting_log);
    for (std::size_t k = 0; k < 100; ++k) (void)process_mic_frame(*p, frame_at(good, k), fallbacks, &meeting_log);
    EXPECT_EQ(fallbacks, 1U);
    (void)process_mic_frame(*p, bad, fallbacks, &meeting_log);
    EXPECT_EQ(fallbacks, 2U);
    ASSERT_EQ(meeting_log.lines.size(), 2U);
    EXPECT_TRUE(meeting_log.lines[1].starts_with("processor: fallback #2 — denoise mic frame")) << meeting_log.lines[1];

    fallbacks = std::numeric_limits<std::uint32_t>::max() - 1;
    (void)process_mic_frame(*p, bad, fallbacks, &meeting_log);
    (void)process_mic_frame(*p, bad, fallbacks, &meeting_log);
    EXPECT_EQ(fallbacks, std::numeric_limits<std::uint32_t>::max());
    EXPECT_TRUE(meeting_log.lines.back().starts_with("processor: fallback #4294967295 — ")) << meeting_log.lines.back();
}

TEST_F(ProcessorTest, DownsamplerAndDetectorFailures) {
    Probe probe;
    const auto input = speech_like(mic_frame_len * 2, 16000.0, 0.5);
    {
        AudioProcessor p(session(), sinc(3.0, 1600), std::make_unique<BrokenResampler>(4800, true),
                         std::make_unique<CountingDenoiser>(nullptr, probe));
        auto r = p.process(frame_at(input, 0));
        ASSERT_FALSE(r);
        EXPECT_EQ(fmt::format("{:#}", r.error()), "denoise mic frame: downsample denoised frame to 16kHz: resampler broke");
        EXPECT_TRUE(p.denoised().empty());  // the chunk taken is lost
    }
    {
        // A detector built for 8 kHz wants 256-sample frames and refuses the 512 it is given.
        AudioProcessor p(session(8000), sinc(3.0, 1600), sinc(1.0 / 3.0, 4800), std::make_unique<CountingDenoiser>(nullptr, probe));
        auto r = p.process(frame_at(input, 0));
        ASSERT_FALSE(r);
        EXPECT_EQ(fmt::format("{:#}", r.error()), "halvet detect_frame: invalid frame length: expected 256 samples, got 512");
        EXPECT_EQ(p.detector_input().size(), 1600U - 512U);
        // The next call starts with the blocks left over, one at a time.
        r = p.process(frame_at(input, 1));
        ASSERT_FALSE(r);
        EXPECT_EQ(fmt::format("{:#}", r.error()), "halvet detect_frame: invalid frame length: expected 256 samples, got 512");
        EXPECT_EQ(p.detector_input().size(), 2 * 1600U - 2 * 512U);
    }
}

TEST_F(ProcessorTest, UnderrunsAreLoggedOnTheFirstAndEveryThousandth) {
    Probe probe;
    AudioProcessor p(session(), std::make_unique<BrokenResampler>(1600, false), sinc(1.0 / 3.0, 4800),
                     std::make_unique<CountingDenoiser>(nullptr, probe));
    const auto input = speech_like(mic_frame_len, 16000.0, 0.5);
    std::uint32_t fallbacks = 0;
    for (int k = 0; k < 2000; ++k) {
        const auto out = process_mic_frame(p, input, fallbacks, nullptr);
        ASSERT_EQ(out.samples, input);  // the unprocessed frame
    }
    EXPECT_EQ(fallbacks, 0U);
    EXPECT_EQ(p.underruns(), 2000U);
    EXPECT_EQ(logs.messages(log::Level::Warn, "corvane_hud_lib::audio::processor"),
              (std::vector<std::string>{"[windows-denoise] RNNoise pipeline underrun (#1)",
                                        "[windows-denoise] RNNoise pipeline underrun (#1000)",
                                        "[windows-denoise] RNNoise pipeline underrun (#2000)"}));
    // The detector still ran on the unprocessed frames.
    EXPECT_EQ(p.detector_input().size(), (1600U * 2000U) % 512U);
}

}  // namespace
}  // namespace corvane::audio

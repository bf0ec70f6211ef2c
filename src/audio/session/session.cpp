#include "audio/session/session.hpp"

#include <cmath>
#include <random>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "audio/log_targets.hpp"
#include "audio/session/reader.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace net = boost::asio;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kRouteCheckEvery = 50;
constexpr auto kStatsWindow = 5s;
constexpr double kDropoutFps = 9.0;
constexpr float kMutedMicGain = 0.1F;

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

void mlog(FrameLoopState& st, const std::string& text) {
    if (st.meeting_log) st.meeting_log->meeting_log_line(text);
}

nlohmann::json to_sorted(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object: {
            nlohmann::json o = nlohmann::json::object();
            for (const auto& [k, e] : v.items()) o[k] = to_sorted(e);
            return o;
        }
        case Json::value_t::array: {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& e : v) a.push_back(to_sorted(e));
            return a;
        }
        default: return nlohmann::json::parse(v.dump());
    }
}

// Where one session's own pieces live; the frame loop state belongs to the capture.
struct Session {
    std::shared_ptr<WsConnection> conn;
    const CaptureConfig& config;
    const AudioEventSink& emit;
    FrameLoopState& st;
    BleedGate bleed_gate;
    SilenceReport silence;
    std::vector<float> silent_loopback = std::vector<float>(kFrameSamples, 0.0F);
    std::vector<std::uint8_t> silent_payload = std::vector<std::uint8_t>(kFrameBytes, 0);
};

net::awaitable<Result<void>> frame_step(Session& s) {
    FrameLoopState& st = s.st;
    // 1. Output route, at the 50th frame of a statistics window.
    st.frames = sat_add(st.frames, 1);
    if (st.frames % kRouteCheckEvery == 0 && st.detect_output_route) {
        const bool aec = !st.detect_output_route();
        if (aec != st.aec) {
            const char* route = aec ? "speakers" : "isolated";
            log::info(kAudioTarget, "output route changed to {} — aec={}", route, aec);
            mlog(st, fmt::format("output_route={} aec={}", route, aec));
            st.aec = aec;
        }
    }
    // 2. Cut the frames.
    std::vector<float> mic(st.mic_buffer.begin(), st.mic_buffer.begin() + kFrameSamples);
    st.mic_buffer.erase(st.mic_buffer.begin(), st.mic_buffer.begin() + kFrameSamples);
    std::vector<float> loop;
    if (st.loopback_buffer.size() >= kFrameSamples) {
        loop.assign(st.loopback_buffer.begin(), st.loopback_buffer.begin() + kFrameSamples);
        st.loopback_buffer.erase(st.loopback_buffer.begin(), st.loopback_buffer.begin() + kFrameSamples);
    } else {
        loop = s.silent_loopback;
        st.loop_starved_frames = sat_add(st.loop_starved_frames, 1);
    }
    // 3. Levels of the raw frames.
    const Levels lv{level_dbfs(mic), level_dbfs(loop)};
    s.emit(ev::Levels{lv.mic, lv.loop});
    // 4. Clean the microphone frame.
    CleanedFrame cleaned = st.processor->process(mic, st.log());
    const bool vad = cleaned.vad;
    // 5. Bleed gate.
    const Instant now = st.now();
    const bool gate = bleed_gate_step(s.bleed_gate, lv, now);
    // 6. Statistics window.
    const auto elapsed = now - st.window_start;
    if (elapsed >= kStatsWindow) {
        const double secs = std::chrono::duration<double>(elapsed).count();
        const double fps = static_cast<double>(st.frames) / secs;
        mlog(st, fmt::format("frame: mic={:.1f}dB loop={:.1f}dB speech={} gate={} vad={} frames={} fps={:.0f} bytes={} "
                             "non_silent_bytes={} sent_frames={} non_silent_frames={} total_bytes={} "
                             "total_non_silent_bytes={} loop_starved_frames={}",
                             lv.mic, lv.loop, st.gating.was_active, gate, vad, st.frames, fps, st.bytes,
                             st.non_silent_bytes, st.sent_frames, st.non_silent_frames, st.total_bytes,
                             st.total_non_silent_bytes, st.loop_starved_frames));
        if (fps < kDropoutFps)
            log::warn(kAudioTarget, "[pipeline] possible dropout: {:.0f} fps (expected 10) over {:.1f}s", fps, secs);
        st.window_start = now;
        st.frames = st.loop_starved_frames = st.bytes = st.non_silent_bytes = st.sent_frames = st.non_silent_frames = 0;
    }
    // 7. Gate transitions and the hard mute.
    gate_transitions(st.gating, lv, gate, st.log());
    const bool muted = hard_mute(st.gating, lv, gate, vad, st.log());
    // 8. Mix.
    const std::vector<std::uint8_t> mixed = st.encode(cleaned.samples, loop);
    // 9. Recording.
    if (st.wav) {
        std::vector<std::uint8_t> quiet;
        if (muted) {
            std::vector<float> lowered(cleaned.samples);
            for (auto& x : lowered) x *= kMutedMicGain;
            quiet = st.encode(lowered, loop);
        }
        if (auto w = st.wav->write_pcm(muted ? quiet : mixed); !w) {
            log::warn(kAudioTarget, "WAV write failed: {:#}", w.error());
            mlog(st, fmt::format("wav: write error — {:#}", w.error()));
        }
    }
    // 10. Payload.
    std::vector<std::uint8_t> payload;
    if (st.aec && muted) {
        const std::vector<float> zeros(kFrameSamples, 0.0F);
        payload = st.encode(zeros, loop);
    } else {
        payload = mixed;
    }
    // 11. Speech and sending.
    const SpeechState sp = update_speech(st.gating, lv, vad);
    push_pre_roll(st.gating, payload, muted);
    const bool previous_active = st.gating.was_active;
    if (sp.active && !previous_active) {
        PreRollFlush flush = begin_speech_onset(st.gating, lv, vad, now, st.log());
        for (const auto& p : flush.payloads) {
            if (auto ec = co_await s.conn->send_binary(p)) {
                const auto text = ws_error_text(ec);
                mlog(st, fmt::format("ws: pre-roll send error — {}", text));
                st.gating.was_active = sp.active;
                co_return fail("ws send (pre-roll): {}", text);
            }
        }
        finish_speech_onset(st.gating, flush, lv, gate, vad, st.first_chunk_logged, st.log());
    } else if (!sp.active && previous_active) {
        speech_end(st.gating, lv, st.log());
    }
    st.gating.was_active = sp.active;
    const bool real = send_decision(st.gating, sp.speech, lv, now, s.silence, st.log());
    const std::vector<std::uint8_t>& out = real ? payload : s.silent_payload;
    st.total_bytes = sat_add(st.total_bytes, out.size());
    st.bytes = sat_add(st.bytes, out.size());
    st.sent_frames = sat_add(st.sent_frames, 1);
    if (real) {
        st.total_non_silent_bytes = sat_add(st.total_non_silent_bytes, out.size());
        st.non_silent_bytes = sat_add(st.non_silent_bytes, out.size());
        st.non_silent_frames = sat_add(st.non_silent_frames, 1);
    }
    if (auto ec = co_await s.conn->send_binary(out)) {
        const auto text = ws_error_text(ec);
        mlog(st, fmt::format("ws: send error — {}", text));
        co_return fail("ws send: {}", text);
    }
    // 12. First chunk.
    if (sp.active && !st.first_chunk_logged) {
        log::info(kAudioTarget, "[pipeline] first audio chunk sent, mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop);
        mlog(st, fmt::format("first-chunk: sent mic={:.1f}dB loop={:.1f}dB", lv.mic, lv.loop));
        if (muted) {
            mlog(st, fmt::format("first-chunk: mic hard-muted mic={:.1f}dB loop={:.1f}dB gate={} vad={} "
                                 "below_vad_floor={} hold={}",
                                 lv.mic, lv.loop, gate, vad, below_vad_floor(lv.mic), st.gating.mute_hold > 0));
        }
        st.first_chunk_logged = true;
    }
    // 13. Churn.
    churn_check(st.gating, sp.active, previous_active, now, st.log());
    co_return Result<void>{};
}

enum class Branch { Stop, Control, Ping, Mic, Loopback };

}  // namespace

float level_dbfs(std::span<const float> frame) {
    if (frame.empty()) return -100.0F;
    double sum = 0;
    for (float x : frame) sum += static_cast<double>(x) * static_cast<double>(x);
    const double rms = std::sqrt(sum / static_cast<double>(frame.size()));
    if (rms < 1e-10) return -100.0F;
    return static_cast<float>(20.0 * std::log10(rms));
}

void append_loopback(std::vector<float>& buffer, const std::vector<float>& chunk) {
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    if (buffer.size() > kLoopbackBufferMax) {
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(buffer.size() - kLoopbackBufferMax));
    }
}

std::string sorted_compact(const Json& value) {
    try {
        return to_sorted(value).dump();
    } catch (const std::exception&) {
        return "";
    }
}

std::string hello_message(const CaptureConfig& c) {
    nlohmann::json j;
    j["format"] = {{"channel_map", {"mic", "loopback"}},
                   {"channels", 2},
                   {"encoding", "linear16"},
                   {"interleaved", true},
                   {"sample_rate", 16000}};
    j["language"] = c.language ? nlohmann::json(*c.language) : nlohmann::json(nullptr);
    j["model"] = c.model ? nlohmann::json(*c.model) : nlohmann::json(nullptr);
    j["session_id"] = c.session_id;
    j["speaker_count"] = c.speaker_count ? nlohmann::json(*c.speaker_count) : nlohmann::json(nullptr);
    j["type"] = "hello";
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

net::awaitable<Result<void>> run_session(std::shared_ptr<WsConnection> conn, const CaptureConfig& config,
                                         const AudioEventSink& emit, FrameLoopState& st, const SessionTiming& timing) {
    // Session start.
    if (auto ec = co_await conn->send_text(hello_message(config))) co_return fail("hello send failed: {}", ws_error_text(ec));

    auto note = std::make_shared<ServerNote>();
    auto reader_done = std::make_shared<bool>(false);
    auto waker = st.waker;
    const net::any_io_executor executor = conn->executor();
    net::co_spawn(executor, read_server_messages(conn, emit, note),
                  [reader_done, waker](std::exception_ptr) {
                      *reader_done = true;
                      waker->notify();
                  });

    Session s{conn, config, emit, st, BleedGate{}, SilenceReport{}};
    const Instant started = st.now();
    s.silence.last = started.time_since_epoch() >= 10s ? started - 10s : started;
    const auto ping_origin = std::chrono::steady_clock::now();
    std::uint64_t pings = 0;
    bool control_on = true;
    bool mic_on = true;
    std::minstd_rand rng(std::random_device{}());

    Result<void> result;
    for (bool running = true; running;) {
        st.stop_rx.arm();
        if (control_on) st.control_rx.arm();
        if (mic_on) st.mic_rx.arm();
        if (st.loopback_rx) st.loopback_rx->arm();

        const auto next_ping = ping_origin + (pings + 1) * timing.ping_period;
        auto ready = [&](Branch b) {
            switch (b) {
                case Branch::Stop: return st.stop_rx.has_value() || st.stop_rx.ended();
                case Branch::Control: return control_on && (st.control_rx.has_value() || st.control_rx.ended());
                case Branch::Ping: return std::chrono::steady_clock::now() >= next_ping;
                case Branch::Mic: return mic_on && (st.mic_rx.has_value() || st.mic_rx.ended());
                case Branch::Loopback:
                    return st.loopback_rx && (st.loopback_rx->has_value() || st.loopback_rx->ended());
            }
            return false;
        };
        std::optional<Branch> chosen;
        const auto first = static_cast<int>(rng() % 5);
        for (int i = 0; i < 5 && !chosen; ++i) {
            const auto b = static_cast<Branch>((first + i) % 5);
            if (ready(b)) chosen = b;
        }
        if (!chosen) {
            co_await waker->wait_until(next_ping);
            continue;
        }
        switch (*chosen) {
            case Branch::Stop:
                running = false;
                continue;
            case Branch::Control:
                if (st.control_rx.ended()) {
                    control_on = false;
                    break;
                }
                if (co_await conn->send_text(sorted_compact(st.control_rx.take()))) {
                    result = fail("control send failed");
                    running = false;
                    continue;
                }
                break;
            case Branch::Ping:
                ++pings;
                if (co_await conn->ping()) {
                    result = fail("ping send failed");
                    running = false;
                    continue;
                }
                break;
            case Branch::Mic:
                if (st.mic_rx.ended()) {
                    mic_on = false;
                    break;
                }
                {
                    auto chunk = st.mic_rx.take();
                    st.mic_buffer.insert(st.mic_buffer.end(), chunk.begin(), chunk.end());
                }
                break;
            case Branch::Loopback:
                if (st.loopback_rx->ended()) {
                    emit(ev::LoopbackFailed{"System audio capture failed. Go to System Settings."});
                    st.loopback_rx.reset();
                    break;
                }
                {
                    auto chunk = st.loopback_rx->take();
                    if (!st.first_loopback_logged) {
                        log::info(kAudioTarget, "[pipeline] first loopback data arrived: {} samples", chunk.size());
                        mlog(st, "loopback: first frame received");
                        st.first_loopback_logged = true;
                    }
                    append_loopback(st.loopback_buffer, chunk);
                }
                break;
        }
        while (st.mic_buffer.size() >= kFrameSamples) {
            auto r = co_await frame_step(s);
            if (!r) {
                result = std::move(r);
                running = false;
                break;
            }
        }
    }

    // Session end: goodbye and close, then the reader, bounded.
    (void)co_await conn->send_text(R"({"type":"bye"})");
    auto close_done = std::make_shared<bool>(false);
    if (conn->is_open() && !*reader_done) {
        net::co_spawn(executor,
                      [conn]() -> net::awaitable<void> { (void)co_await conn->close(); },
                      [close_done, waker](std::exception_ptr) {
                          *close_done = true;
                          waker->notify();
                      });
    } else {
        *close_done = true;
    }
    const auto give_up = std::chrono::steady_clock::now() + timing.reader_wait;
    while (!*reader_done && std::chrono::steady_clock::now() < give_up) co_await waker->wait_until(give_up);
    if (!*reader_done || !*close_done) conn->abort();
    while (!*reader_done || !*close_done) co_await waker->wait_until(std::chrono::steady_clock::now() + 100ms);

    if (auto text = note->get()) mlog(st, "server: " + *text);
    co_return result;
}

}  // namespace corvane::audio

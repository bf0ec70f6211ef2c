#include "audio/session/session.hpp"

#include <random>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "audio/log_targets.hpp"
#include "audio/session/reader.hpp"
#include "audio/session/send_clock.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace net = boost::asio;
using namespace std::chrono_literals;

namespace {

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
    SessionFrameState frames;
    SendClock clock;
    bool sending = false;
    bool stopped_in_send = false;  // the stop dropped the connection under a send
};

// Every send of the loop goes through here, so that a stop can interrupt it.
net::awaitable<boost::system::error_code> guarded(Session& s, net::awaitable<boost::system::error_code> send) {
    s.sending = true;
    const auto ec = co_await std::move(send);
    s.sending = false;
    co_return ec;
}

bool stop_ready(const FrameLoopState& st) { return st.sources.stop.has_value() || st.sources.stop.ended(); }

// Holds a frame ready at `ready` until its beat; a stop ends the wait.
net::awaitable<void> wait_for_beat(Session& s, SteadyInstant ready) {
    const auto hold = send_hold_until(s.clock, ready);
    if (!hold) co_return;
    while (std::chrono::steady_clock::now() < *hold && !stop_ready(s.st)) {
        s.st.sources.stop.arm();
        co_await s.st.sources.waker->wait_until(*hold);
    }
}

// Plans the next frame, then carries the plan out; the first failed send ends the session.
net::awaitable<Result<void>> frame_step(Session& s) {
    FrameLoopState& st = s.st;
    FrameInput in = take_frame(st.buffers);
    if (route_check_due(st.frames.stats) && st.steps.detect_output_route)
        in.route = st.steps.detect_output_route();
    in.now = st.steps.now();
    in.recording = st.recorders.wav != nullptr;
    FramePlan plan = plan_frame(st.frames, s.frames, std::move(in), *st.steps.processor, st.steps.encode);
    s.emit(ev::Levels{plan.levels.mic, plan.levels.loop});
    for (const FrameAction& action : plan.actions) {
        if (const auto* line = std::get_if<frame_action::Line>(&action)) {
            st.recorders.line(line->text);
        } else if (const auto* record = std::get_if<frame_action::Record>(&action)) {
            if (!st.recorders.wav) continue;
            if (auto w = st.recorders.wav->write_pcm(record->pcm); !w) {
                log::warn(kAudioTarget, "WAV write failed: {:#}", w.error());
                st.recorders.line(fmt::format("wav: write error — {:#}", w.error()));
            }
        } else if (const auto* send = std::get_if<frame_action::Send>(&action)) {
            if (!send->pre_roll) {
                const SteadyInstant ready = std::chrono::steady_clock::now();
                co_await wait_for_beat(s, ready);
                frame_sent(s.clock, ready, std::chrono::steady_clock::now());
            }
            if (auto ec = co_await guarded(s, s.conn->send_binary(send->payload))) {
                if (s.stopped_in_send) co_return fail("stopped");
                const auto text = ws_error_text(ec);
                if (send->pre_roll) {
                    st.recorders.line(fmt::format("ws: pre-roll send error — {}", text));
                    co_return fail("ws send (pre-roll): {}", text);
                }
                st.recorders.line(fmt::format("ws: send error — {}", text));
                co_return fail("ws send: {}", text);
            }
        }
    }
    if (plan.first_chunk) {
        log::info(kAudioTarget, "[pipeline] first audio chunk sent, mic={:.1f}dB loop={:.1f}dB", plan.levels.mic,
                  plan.levels.loop);
        st.frames.first_chunk_logged = true;
    }
    co_return Result<void>{};
}

enum class Branch { Stop, Control, Ping, Mic, Loopback };

void take_loopback_chunk(FrameLoopState& st) {
    auto chunk = st.sources.loopback->take();
    if (!st.first_loopback_logged) {
        log::info(kAudioTarget, "[pipeline] first loopback data arrived: {} samples", chunk.size());
        st.recorders.line("loopback: first frame received");
        st.first_loopback_logged = true;
    }
    append_loopback(st.buffers.loopback, chunk);
}

}  // namespace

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
                   {"sample_rate", kStreamRate}};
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
    auto waker = st.sources.waker;
    const net::any_io_executor executor = conn->executor();
    net::co_spawn(executor, read_server_messages(conn, emit, note),
                  [reader_done, waker](std::exception_ptr) {
                      *reader_done = true;
                      waker->notify();
                  });

    Session s{conn, config, emit, st, SessionFrameState{}, SendClock{}};
    // A stop that comes while a send is under way gives the send a short grace: a peer that
    // reads takes it and then gets the goodbye and the close; a send still waiting after the
    // grace is on a peer that stopped reading, and the connection is dropped instead of being
    // held until the send's own bound.
    auto grace = std::make_shared<net::steady_timer>(executor);
    auto grace_armed = std::make_shared<bool>(false);
    auto in_loop = std::make_shared<bool>(true);
    // The observer and the grace hold references into this frame: they go with the loop,
    // however it is left (an exception, or the frame destroyed with its runtime).
    struct LoopScope {
        Waker& waker;
        std::shared_ptr<bool> in_loop;
        std::shared_ptr<net::steady_timer> grace;
        void end() {
            if (!*in_loop) return;
            waker.observe({});
            *in_loop = false;
            grace->cancel();
        }
        ~LoopScope() { end(); }
    } loop_scope{*waker, in_loop, grace};
    waker->observe([&s, &st, conn, grace, grace_armed, in_loop, wait = timing.stop_send_grace] {
        if (!s.sending || !stop_ready(st) || s.stopped_in_send || *grace_armed) return;
        *grace_armed = true;
        grace->expires_after(wait);
        grace->async_wait([&s, conn, grace_armed, in_loop](const boost::system::error_code& ec) {
            if (ec || !*in_loop) return;
            *grace_armed = false;
            if (!s.sending) return;  // that send went through; a later one gets a grace of its own
            s.stopped_in_send = true;
            conn->abort();
        });
    });
    const Instant started = st.steps.now();
    s.frames.silence.last = started.time_since_epoch() >= 10s ? started - 10s : started;
    const auto ping_origin = std::chrono::steady_clock::now();
    std::uint64_t pings = 0;
    bool control_on = true;
    bool mic_on = true;
    std::minstd_rand rng(std::random_device{}());

    Result<void> result;
    for (bool running = true; running;) {
        st.sources.stop.arm();
        if (control_on) st.sources.control.arm();
        if (mic_on) st.sources.mic.arm();
        if (st.sources.loopback) st.sources.loopback->arm();

        const auto next_ping = ping_origin + (pings + 1) * timing.ping_period;
        auto ready = [&](Branch b) {
            switch (b) {
                case Branch::Stop: return st.sources.stop.has_value() || st.sources.stop.ended();
                case Branch::Control: return control_on && (st.sources.control.has_value() || st.sources.control.ended());
                case Branch::Ping: return std::chrono::steady_clock::now() >= next_ping;
                case Branch::Mic: return mic_on && (st.sources.mic.has_value() || st.sources.mic.ended());
                case Branch::Loopback:
                    return st.sources.loopback && (st.sources.loopback->has_value() || st.sources.loopback->ended());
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
                if (st.sources.control.ended()) {
                    control_on = false;
                    break;
                }
                if (co_await guarded(s, conn->send_text(sorted_compact(st.sources.control.take())))) {
                    result = fail("control send failed");
                    running = false;
                    continue;
                }
                break;
            case Branch::Ping:
                ++pings;
                if (co_await guarded(s, conn->ping())) {
                    result = fail("ping send failed");
                    running = false;
                    continue;
                }
                break;
            case Branch::Mic:
                if (st.sources.mic.ended()) {
                    mic_on = false;
                    // No frame will take the loopback chunks now: each one wakes the loop again.
                    if (st.sources.loopback) st.sources.loopback->wake_when({});
                    break;
                }
                {
                    st.buffers.mic.append(st.sources.mic.take());
                }
                break;
            case Branch::Loopback:
                if (st.sources.loopback->ended()) {
                    emit(ev::LoopbackFailed{"System audio capture failed. Go to System Settings."});
                    st.sources.loopback.reset();
                    break;
                }
                take_loopback_chunk(st);
                break;
        }
        // A stop does not cut these short: every frame taken into the buffer gets its steps (the
        // chunks still in the channel are left there).
        while (st.buffers.mic.size() >= kFrameSamples) {
            // Loopback chunks held back without waking the loop join the buffer before the cut.
            if (st.sources.loopback) st.sources.loopback->gather();
            while (st.sources.loopback && st.sources.loopback->has_value()) take_loopback_chunk(st);
            auto r = co_await frame_step(s);
            if (!r) {
                result = std::move(r);
                running = false;
                break;
            }
        }
    }

    loop_scope.end();
    if (s.stopped_in_send) result = Result<void>{};

    // Session end: goodbye and close, then the reader, all within one bound: a peer that
    // stopped reading holds neither the goodbye nor the close past it.
    auto close_done = std::make_shared<bool>(false);
    net::co_spawn(executor,
                  [conn, reader_done]() -> net::awaitable<void> {
                      (void)co_await conn->send_text(R"({"type":"bye"})");
                      if (conn->is_open() && !*reader_done) (void)co_await conn->close();
                  },
                  [close_done, waker](std::exception_ptr) {
                      *close_done = true;
                      waker->notify();
                  });
    const auto give_up = std::chrono::steady_clock::now() + timing.reader_wait;
    while ((!*reader_done || !*close_done) && std::chrono::steady_clock::now() < give_up)
        co_await waker->wait_until(give_up);
    if (!*reader_done || !*close_done) conn->abort();
    while (!*reader_done || !*close_done) co_await waker->wait_until(std::chrono::steady_clock::now() + 100ms);

    if (auto text = note->get()) st.recorders.line("server: " + *text);
    co_return result;
}

}  // namespace corvane::audio

#include "audio/session/pipeline.hpp"

#include <thread>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "audio/log_targets.hpp"
#include "audio/record/meeting_log.hpp"
#include "common/log.hpp"

namespace corvane::audio {
namespace net = boost::asio;

namespace {

constexpr std::uint32_t kMaxFailures = 2;
constexpr std::uint32_t kAttempts = 3;

// Blocking work (thread joins) on a thread of its own, so the runtime's workers stay free to
// complete the capture threads' pending sends. The work owns what it touches and the thread
// holds nothing of the runtime: when the program exits while a join still waits, the runtime and
// this coroutine's frame go away under it, and it finishes on its own.
net::awaitable<void> run_blocking(std::shared_ptr<Waker> waker, std::function<void()> fn) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([done, fn = std::move(fn)] {
        fn();
        done->store(true);
    }).detach();
    while (!done->load()) co_await waker->wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
}

// The thread leaves the capture for the joiner: whoever ends up waiting for it, the joiner or
// the capture's destruction, waits alone.
std::function<void()> joiner(CaptureThread& t) {
    return [owned = std::make_shared<CaptureThread>(std::move(t))] { owned->stop_and_join(); };
}

std::unique_ptr<WavRecorder> open_recording(const std::string& requested, const CaptureServices& svc) {
    auto dir = svc.log_dir ? svc.log_dir() : fail("no application log directory");
    if (!dir) {
        log::warn(kMeetingLogTarget, "[meeting_log] recording refused: {:#}", dir.error());
        return nullptr;
    }
    auto path = resolve_recording_path(requested, *dir);
    if (!path) {
        log::warn(kMeetingLogTarget, "[meeting_log] recording refused: {}", path.error().message());
        return nullptr;
    }
    return WavRecorder::create(*path);
}

}  // namespace

std::chrono::milliseconds reconnect_delay(std::uint32_t failures, std::chrono::milliseconds base) {
    return base * (1U << std::min<std::uint32_t>(failures, 5));
}

namespace {

// A started capture: its two threads with their channels, and the frame loop state.
struct Capture {
    Capture(net::any_io_executor ex, std::shared_ptr<ChunkChannel> mic, std::shared_ptr<ChunkChannel> loop,
            CaptureThread mic_t, CaptureThread loop_t, FrameSources sources)
        : strand(std::move(ex)),
          mic_ch(std::move(mic)),
          loop_ch(std::move(loop)),
          mic_thread(std::move(mic_t)),
          loop_thread(std::move(loop_t)),
          st(std::move(sources)) {}

    net::any_io_executor strand;
    std::shared_ptr<ChunkChannel> mic_ch;
    std::shared_ptr<ChunkChannel> loop_ch;
    CaptureThread mic_thread;
    CaptureThread loop_thread;
    FrameLoopState st;
};

// The loopback first, then the microphone; each thread is joined off the strand.
net::awaitable<void> stop_threads(Capture& c) {
    const std::shared_ptr<Waker> waker = c.st.sources.waker;
    if (c.st.sources.loopback) c.st.sources.loopback->close();
    close_receiving_end(*c.loop_ch);
    co_await run_blocking(waker, joiner(c.loop_thread));
    c.st.sources.mic.close();
    co_await run_blocking(waker, joiner(c.mic_thread));
    c.st.sources.stop.close();
    c.st.sources.control.close();
}

// Threads, recording, meeting log, output route and processor, in this order. A failure undoes
// what was started.
net::awaitable<Result<std::unique_ptr<Capture>>> start_capture(net::any_io_executor strand, const CaptureConfig& config,
                                                               std::shared_ptr<StopChannel> stop_ch,
                                                               std::shared_ptr<ControlChannel> control_ch,
                                                               const CaptureServices& svc) {
    const std::string sid8 = short_session_id(config.session_id);
    auto waker = std::make_shared<Waker>(strand);

    // 1. Microphone thread.
    // No structured bindings of owning values in coroutines: gcc 12 destroys them twice.
    // Chunks that do not yet make a frame wait in their channel without waking this runtime.
    auto mic_demand = std::make_shared<Demand>();
    auto mic_pair = make_channel<ChunkSignature>(strand, kChunkChannelCapacity, mic_demand);
    ChunkSender mic_tx = std::move(mic_pair.first);
    std::shared_ptr<ChunkChannel> mic_ch = mic_pair.second;
    auto mic_thread = CaptureThread::spawn(
        "corvane-mic-" + sid8, [body = svc.run_mic_capture, dev = config.mic_device, sid = config.session_id,
                                tx = std::move(mic_tx)](StopReceiver stop) mutable {
            body(dev, sid, std::move(stop), std::move(tx));
        },
        svc.audio_priority);
    if (!mic_thread) co_return std::unexpected(std::move(mic_thread).error().context("spawn mic thread"));

    // 2. Loopback thread.
    auto loop_demand = std::make_shared<Demand>();
    auto loop_pair = make_channel<ChunkSignature>(strand, kChunkChannelCapacity, loop_demand);
    ChunkSender loop_tx = std::move(loop_pair.first);
    std::shared_ptr<ChunkChannel> loop_ch = loop_pair.second;
    auto loop_thread = CaptureThread::spawn(
        "corvane-loopback-" + sid8,
        [body = svc.run_loopback_capture, sid = config.session_id, tx = std::move(loop_tx)](StopReceiver stop) mutable {
            body(std::move(stop), sid, std::move(tx));
        },
        svc.audio_priority);
    if (!loop_thread) {
        close_receiving_end(*mic_ch);
        co_await run_blocking(waker, joiner(*mic_thread));
        co_return std::unexpected(std::move(loop_thread).error().context("spawn loopback thread"));
    }

    FrameSources sources{waker, ChannelSource<ChunkSignature>(mic_ch, strand, waker, std::move(mic_demand)),
                         ChannelSource<ChunkSignature>(loop_ch, strand, waker, std::move(loop_demand)),
                         ChannelSource<StopSignal>(std::move(stop_ch), strand, waker),
                         ChannelSource<ControlMessage>(std::move(control_ch), strand, waker)};
    auto capture = std::make_unique<Capture>(strand, mic_ch, loop_ch, std::move(*mic_thread), std::move(*loop_thread),
                                             std::move(sources));
    FrameLoopState& st = capture->st;
    wake_for_frames(st);
    st.steps.now = svc.clock;
    st.steps.encode = svc.encode;
    st.steps.detect_output_route = svc.detect_output_route;

    // 3. Recording, only inside the application log directory.
    if (config.record_output_path) st.recorders.wav = open_recording(*config.record_output_path, svc);

    // 4. Meeting log.
    if (svc.log_dir) {
        if (auto dir = svc.log_dir()) st.recorders.meeting_log = MeetingLog::open(*dir, config, std::chrono::system_clock::now());
    }

    // 5. Output route.
    st.frames.route = svc.detect_output_route ? svc.detect_output_route() : OutputRoute::Isolated;
    log::info(kAudioTarget, "output route at capture start: {}", output_route_text(st.frames.route));
    st.recorders.line(fmt::format("output_route={} aec={}", output_route_text(st.frames.route),
                                  st.frames.route == OutputRoute::Speakers));

    // 6. Processor.
    auto processor = svc.make_processor ? svc.make_processor() : fail("no audio processor");
    if (!processor) {
        st.recorders.wav.reset();  // completed without "recording_saved"
        st.recorders.meeting_log.reset();
        co_await stop_threads(*capture);
        co_return std::unexpected(std::move(processor).error().context("init audio processor"));
    }
    st.steps.processor = std::move(*processor);

    // 7. The statistics window starts now.
    st.frames.stats.start_window(st.steps.now());
    co_return capture;
}

// One session after another until the stop, a clean end or too many failures; between two, the
// reconnection with its back-off.
net::awaitable<Result<void>> run_sessions(std::shared_ptr<WsConnection> conn, const CaptureConfig& config,
                                          const AudioEventSink& emit, FrameLoopState& st, const CaptureServices& svc) {
    const net::any_io_executor strand = conn->executor();
    std::shared_ptr<WsConnection> pending = std::move(conn);
    std::uint32_t failures = 0;
    for (;;) {
        if (!pending) {
            const auto delay = reconnect_delay(failures, svc.timing.reconnect_base);
            emit(ev::Warning{fmt::format("Reconnecting to audio service (attempt {}/{})…", failures + 1, kAttempts)});
            const auto until = std::chrono::steady_clock::now() + delay;
            bool stopped = false;
            for (;;) {
                st.sources.stop.arm();
                if (st.sources.stop.has_value() || st.sources.stop.ended()) {
                    stopped = true;
                    break;
                }
                if (std::chrono::steady_clock::now() >= until) break;
                co_await st.sources.waker->wait_until(until);
            }
            if (stopped) co_return Result<void>{};
            auto request = build_audio_request(config);
            if (!request) co_return fail("build request: {:#}", request.error());
            // The stop also calls off a connection attempt that a silent peer keeps waiting.
            auto attempt = std::make_shared<ConnectAttempt>();
            st.sources.stop.arm();
            st.sources.waker->observe([&st, attempt] {
                if (st.sources.stop.has_value() || st.sources.stop.ended()) attempt->cancel();
            });
            auto next = co_await WsConnection::connect(std::move(*request), strand, svc.timing.connect_options(attempt));
            st.sources.waker->observe({});
            if (attempt->cancelled()) co_return Result<void>{};
            if (!next) {
                ++failures;
                if (failures > kMaxFailures)
                    co_return fail("audio service unreachable after {} attempts: {:#}", failures, next.error());
                continue;
            }
            emit(ev::Warning{"Reconnected to audio service."});
            pending = std::move(*next);
        }
        auto session = co_await run_session(std::move(pending), config, emit, st, svc.timing.session);
        pending.reset();
        if (session) co_return Result<void>{};
        ++failures;
        st.recorders.line(fmt::format("reconnect: attempt {}/{}", failures, kAttempts));
        if (failures > kMaxFailures) {
            st.recorders.line("reconnect: exhausted — giving up");
            co_return fail("max reconnect attempts exceeded");
        }
    }
}

// End, in order: recording, meeting-log footer, loopback, microphone.
net::awaitable<void> end_capture(Capture& c, const CaptureConfig& config, const AudioEventSink& emit, bool ok) {
    FrameLoopState& st = c.st;
    if (st.recorders.wav) {
        auto finished = st.recorders.wav->finalize();
        st.recorders.wav.reset();
        if (finished && config.record_output_path) emit(ev::RecordingSaved{*config.record_output_path});
    }
    if (st.recorders.meeting_log) {
        st.recorders.meeting_log->write_footer(st.frames.stats.total_bytes, st.frames.stats.total_non_silent_bytes, ok);
        st.recorders.meeting_log.reset();
    }
    co_await stop_threads(c);
}

}  // namespace

net::awaitable<Result<void>> run_pipeline(std::shared_ptr<WsConnection> conn, CaptureConfig config,
                                          AudioEventSink emit, std::shared_ptr<StopChannel> stop_ch,
                                          std::shared_ptr<ControlChannel> control_ch, const CaptureServices& svc) {
    const net::any_io_executor strand = conn->executor();
    auto capture = co_await start_capture(strand, config, std::move(stop_ch), std::move(control_ch), svc);
    if (!capture) co_return std::unexpected(std::move(capture).error());
    Capture& c = **capture;
    const Result<void> result = co_await run_sessions(std::move(conn), config, emit, c.st, svc);
    co_await end_capture(c, config, emit, result.has_value());
    co_return result;
}

}  // namespace corvane::audio

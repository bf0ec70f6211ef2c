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
// complete the capture threads' pending sends. The waker brings the loop back when it is done.
net::awaitable<void> run_blocking(net::any_io_executor ex, std::shared_ptr<Waker> waker, std::function<void()> fn) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([ex, waker, done, fn = std::move(fn)] {
        fn();
        done->store(true);
        net::post(ex, [waker] { waker->notify(); });
    }).detach();
    while (!done->load()) co_await waker->wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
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

net::awaitable<Result<void>> run_pipeline(std::shared_ptr<WsConnection> conn, CaptureConfig config,
                                          AudioEventSink emit, std::shared_ptr<StopChannel> stop_ch,
                                          std::shared_ptr<ControlChannel> control_ch, const CaptureServices& svc) {
    const net::any_io_executor strand = conn->executor();
    const std::string sid8 = short_session_id(config.session_id);

    auto waker = std::make_shared<Waker>(strand);

    // 1. Microphone thread.
    // No structured bindings of owning values in coroutines: gcc 12 destroys them twice.
    auto mic_pair = make_channel<ChunkSignature>(strand, kChunkChannelCapacity);
    ChunkSender mic_tx = std::move(mic_pair.first);
    std::shared_ptr<ChunkChannel> mic_ch = mic_pair.second;
    auto mic_thread = CaptureThread::spawn(
        "corvane-mic-" + sid8, [body = svc.run_mic_capture, dev = config.mic_device, sid = config.session_id,
                                tx = std::move(mic_tx)](StopReceiver stop) mutable {
            body(dev, sid, std::move(stop), std::move(tx));
        });
    if (!mic_thread) co_return std::unexpected(std::move(mic_thread).error().context("spawn mic thread"));

    // 2. Loopback thread.
    auto loop_pair = make_channel<ChunkSignature>(strand, kChunkChannelCapacity);
    ChunkSender loop_tx = std::move(loop_pair.first);
    std::shared_ptr<ChunkChannel> loop_ch = loop_pair.second;
    auto loop_thread = CaptureThread::spawn(
        "corvane-loopback-" + sid8,
        [body = svc.run_loopback_capture, sid = config.session_id, tx = std::move(loop_tx)](StopReceiver stop) mutable {
            body(std::move(stop), sid, std::move(tx));
        });
    if (!loop_thread) {
        close_receiving_end(*mic_ch);
        std::function<void()> join_mic = [&] { mic_thread->stop_and_join(); };
        co_await run_blocking(strand, waker, std::move(join_mic));
        co_return std::unexpected(std::move(loop_thread).error().context("spawn loopback thread"));
    }

    FrameLoopState st(waker, ChannelSource<ChunkSignature>(mic_ch, strand, waker),
                      ChannelSource<ChunkSignature>(loop_ch, strand, waker),
                      ChannelSource<StopSignal>(stop_ch, strand, waker),
                      ChannelSource<ControlMessage>(control_ch, strand, waker));
    st.now = svc.clock;
    st.encode = svc.encode;
    st.detect_output_route = svc.detect_output_route;

    auto stop_threads = [&]() -> net::awaitable<void> {
        if (st.loopback_rx) st.loopback_rx->close();
        close_receiving_end(*loop_ch);
        std::function<void()> join_loopback = [&] { loop_thread->stop_and_join(); };
        co_await run_blocking(strand, waker, std::move(join_loopback));
        st.mic_rx.close();
        std::function<void()> join_mic = [&] { mic_thread->stop_and_join(); };
        co_await run_blocking(strand, waker, std::move(join_mic));
        st.stop_rx.close();
        st.control_rx.close();
    };

    // 3. Recording, only inside the application log directory.
    if (config.record_output_path) st.wav = open_recording(*config.record_output_path, svc);

    // 4. Meeting log.
    if (svc.log_dir) {
        if (auto dir = svc.log_dir()) st.meeting_log = MeetingLog::open(*dir, config, std::chrono::system_clock::now());
    }

    // 5. Output route.
    const bool isolated = svc.detect_output_route ? svc.detect_output_route() : true;
    const char* route = isolated ? "isolated" : "speakers";
    st.aec = !isolated;
    log::info(kAudioTarget, "output route at capture start: {}", route);
    if (st.meeting_log) st.meeting_log->meeting_log_line(fmt::format("output_route={} aec={}", route, st.aec));

    // 6. Processor.
    auto processor = svc.make_processor ? svc.make_processor() : fail("no audio processor");
    if (!processor) {
        st.wav.reset();  // completed without "recording_saved"
        st.meeting_log.reset();
        co_await stop_threads();
        co_return std::unexpected(std::move(processor).error().context("init audio processor"));
    }
    st.processor = std::move(*processor);

    // 7. Frame-loop state: the statistics window starts now.
    st.window_start = st.now();

    // 8. Sessions and reconnection.
    std::shared_ptr<WsConnection> pending = std::move(conn);
    std::uint32_t failures = 0;
    Result<void> result;
    for (;;) {
        if (!pending) {
            const auto delay = reconnect_delay(failures, svc.timing.reconnect_base);
            emit(ev::Warning{fmt::format("Reconnecting to audio service (attempt {}/{})…", failures + 1, kAttempts)});
            const auto until = std::chrono::steady_clock::now() + delay;
            bool stopped = false;
            for (;;) {
                st.stop_rx.arm();
                if (st.stop_rx.has_value() || st.stop_rx.ended()) {
                    stopped = true;
                    break;
                }
                if (std::chrono::steady_clock::now() >= until) break;
                co_await waker->wait_until(until);
            }
            if (stopped) break;
            auto request = build_audio_request(config);
            if (!request) {
                result = fail("build request: {:#}", request.error());
                break;
            }
            auto next = co_await WsConnection::connect(std::move(*request), strand);
            if (!next) {
                ++failures;
                if (failures > kMaxFailures) {
                    result = fail("audio service unreachable after {} attempts: {:#}", failures, next.error());
                    break;
                }
                continue;
            }
            emit(ev::Warning{"Reconnected to audio service."});
            pending = std::move(*next);
        }
        auto session = co_await run_session(std::move(pending), config, emit, st, svc.timing.session);
        pending.reset();
        if (session) break;
        ++failures;
        if (st.meeting_log) st.meeting_log->meeting_log_line(fmt::format("reconnect: attempt {}/{}", failures, kAttempts));
        if (failures > kMaxFailures) {
            if (st.meeting_log) st.meeting_log->meeting_log_line("reconnect: exhausted — giving up");
            result = fail("max reconnect attempts exceeded");
            break;
        }
    }

    // End, in order: recording, meeting-log footer, loopback, microphone.
    if (st.wav) {
        auto finished = st.wav->finalize();
        st.wav.reset();
        if (finished && config.record_output_path) emit(ev::RecordingSaved{*config.record_output_path});
    }
    if (st.meeting_log) {
        st.meeting_log->write_footer(st.total_bytes, st.total_non_silent_bytes, result.has_value());
        st.meeting_log.reset();
    }
    co_await stop_threads();
    co_return result;
}

}  // namespace corvane::audio

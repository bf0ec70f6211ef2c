#include "audio/audio_commands.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include <string_view>
#include <utility>

#include "audio/log_targets.hpp"
#include "audio/session/pipeline.hpp"
#include "audio/session/request.hpp"
#include "common/log.hpp"
#include "common/text.hpp"

namespace corvane::audio {
namespace net = boost::asio;
namespace {

constexpr auto tuple_awaitable = net::as_tuple(net::use_awaitable);

// Queues one stop signal, waiting for room; a closed channel counts as done.
net::awaitable<void> signal_stop(const PipelineHandle& h) {
    auto* ch = h.stop_tx.channel();
    if (ch == nullptr || !ch->is_open()) co_return;
    (void)co_await ch->async_send(boost::system::error_code{}, tuple_awaitable);
}

// A stop (or the exit) ends what there is: the start still on its way, whichever step it is
// in, and the stored capture, taken in one step under the lock.
std::optional<PipelineHandle> end_requested(PipelineSlot& slot) {
    std::shared_ptr<ConnectAttempt> attempt;
    std::optional<PipelineHandle> h;
    {
        std::lock_guard lock(slot.mu);
        ++slot.requests;
        attempt = std::move(slot.connecting);
        slot.connecting.reset();
        h = std::move(slot.handle);
        slot.handle.reset();
    }
    if (attempt) attempt->cancel();
    return h;
}

constexpr std::string_view kCancelled = "audio service unavailable: connection attempt cancelled";

std::string debug_device(const std::optional<std::string>& d) {
    if (!d) return "None";
    return fmt::format("Some({})", Json(*d).dump(-1, ' ', false, Json::error_handler_t::replace));
}

net::awaitable<void> pipeline_task(std::shared_ptr<WsConnection> conn, CaptureConfig config, CaptureHost host,
                                   std::shared_ptr<StopChannel> stop_rx, std::shared_ptr<ControlChannel> control_rx,
                                   std::uint64_t generation, std::string session_id) {
    // Counted off once "stopped" is out, whatever ends this task.
    struct Ended {
        std::shared_ptr<RunningCaptures> running;
        ~Ended() { running->end(); }
    } ended{host.state.running};
    auto result = co_await run_pipeline(std::move(conn), std::move(config), host.emit, std::move(stop_rx),
                                        std::move(control_rx), *host.services);
    std::optional<std::string> reason;
    if (!result) {
        reason = fmt::format("{:#}", result.error());
        log::error(kAudioTarget, "pipeline error: {}", *reason);
    }
    {
        std::lock_guard lock(host.state.pipeline->mu);
        auto& slot = host.state.pipeline->handle;
        if (slot && slot->generation == generation) slot.reset();
    }
    log::info(kAudioTarget, "audio_stop; session={}", session_id);
    host.emit(ev::Stopped{std::move(reason)});
}

}  // namespace

net::awaitable<std::optional<std::string>> audio_start(CaptureHost host, CaptureConfig config) {
    PipelineSlot& slot = *host.state.pipeline;
    // 1. The running capture is taken, and this start is counted and made the one a stop or a
    // later start calls off (an earlier start still on its way is called off now).
    auto attempt = std::make_shared<ConnectAttempt>();
    std::optional<PipelineHandle> old;
    std::shared_ptr<ConnectAttempt> earlier;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(slot.mu);
        ticket = ++slot.requests;
        earlier = std::exchange(slot.connecting, attempt);
        old = std::move(slot.handle);
        slot.handle.reset();
    }
    if (earlier) earlier->cancel();
    // Lets go of this start's place, unless a stop or a later start took it already.
    auto leave = [&slot, &attempt] {
        std::lock_guard lock(slot.mu);
        if (slot.connecting == attempt) slot.connecting.reset();
    };
    // 2. A running capture is stopped and given a moment to wind down; it is not awaited.
    if (old) {
        log::warn(kAudioTarget, "audio_start called while a capture was running — replacing");
        co_await signal_stop(*old);
        net::steady_timer wait(host.runtime, host.services->timing.replace_wait);
        (void)co_await wait.async_wait(tuple_awaitable);
        old.reset();
    }
    if (attempt->cancelled()) co_return std::string(kCancelled);
    // 3-5. Request and connection.
    log::info(kAudioTarget, "audio_start requested: session={} server_url={} mic_device={}", config.session_id,
              text::url_for_log(config.server_url), debug_device(config.mic_device));
    auto request = build_audio_request(config);
    if (!request) {
        leave();
        co_return request.error().message();
    }
    // A named executor, not a converted temporary: gcc 12 mishandles temporaries in co_await
    // expressions, which cost a reference count here.
    const net::any_io_executor strand =
        net::make_strand(host.services->runtime ? host.services->runtime->executor() : host.runtime);
    auto conn = co_await WsConnection::connect(std::move(*request), strand, host.services->timing.connect_options(attempt));
    leave();
    if (!conn) {
        // Called off, whichever opening step it broke: the one error a cancelled start gives.
        if (attempt->cancelled()) co_return std::string(kCancelled);
        co_return fmt::format("audio service unavailable: {}", conn.error().message());
    }

    // 6-8. Channels, generation, handle.
    // No structured bindings of owning values in coroutines: gcc 12 destroys them twice.
    auto stop_pair = make_channel<StopSignal>(strand, 1);
    auto control_pair = make_channel<ControlMessage>(strand, 1);
    Sender<StopSignal> stop_tx = std::move(stop_pair.first);
    std::shared_ptr<StopChannel> stop_rx = stop_pair.second;
    Sender<ControlMessage> control_tx = std::move(control_pair.first);
    std::shared_ptr<ControlChannel> control_rx = control_pair.second;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(slot.mu);
        // A stop or a later start since step 1 wins over a connection that made it: nothing is
        // stored and no generation is used.
        if (slot.requests == ticket) {
            generation = host.state.generation->fetch_add(1) + 1;
            slot.handle.reset();
            slot.handle = PipelineHandle{std::move(stop_tx), std::move(control_tx), generation};
        }
    }
    if (generation == 0) {
        // Dropped where its operations run.
        net::post(strand, [c = std::move(*conn)] { c->abort(); });
        co_return std::string(kCancelled);
    }
    // 9-10. Announce and run.
    host.state.running->begin();
    host.emit(ev::Started{});
    std::string session_id = config.session_id;
    net::co_spawn(strand,
                  pipeline_task(std::move(*conn), std::move(config), host, std::move(stop_rx), std::move(control_rx),
                                generation, std::move(session_id)),
                  [](std::exception_ptr e) {
                      if (!e) return;
                      try {
                          std::rethrow_exception(e);
                      } catch (const std::exception& ex) {
                          log::error(kAudioTarget, "pipeline task failed: {}", ex.what());
                      } catch (...) {
                      }
                  });
    co_return std::nullopt;
}

net::awaitable<void> audio_stop(CaptureHost host) {
    if (auto h = end_requested(*host.state.pipeline)) co_await signal_stop(*h);
}

bool end_capture_for_exit(const AudioState& state, std::chrono::milliseconds limit) {
    if (auto h = end_requested(*state.pipeline)) {
        // The runtime may be busy or about to stop: a stop signal that cannot be queued at once
        // is not needed, dropping the handle closes the channel, which the capture also obeys.
        if (auto* ch = h->stop_tx.channel(); ch != nullptr && ch->is_open()) (void)ch->try_send(boost::system::error_code{});
    }
    return state.running->wait_none(limit);
}

net::awaitable<void> audio_send_control(CaptureHost host, Json message) {
    Sender<ControlMessage> tx;
    {
        std::lock_guard lock(host.state.pipeline->mu);
        if (!host.state.pipeline->handle) {
            tx = Sender<ControlMessage>();
        } else {
            tx = host.state.pipeline->handle->control_tx;
        }
    }
    if (!tx) {
        log::warn(kAudioTarget, "Audio pipeline not active");
        co_return;
    }
    auto* ch = tx.channel();
    boost::system::error_code ec = net::experimental::error::channel_closed;
    if (ch != nullptr && ch->is_open()) std::tie(ec) = co_await ch->async_send(boost::system::error_code{}, std::move(message), tuple_awaitable);
    if (ec) log::error(kAudioTarget, "Failed to send control message: {}", fmt::format("SendError {{ {} }}", ec.message()));
}

}  // namespace corvane::audio

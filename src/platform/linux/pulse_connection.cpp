#include "platform/linux/pulse_connection.hpp"

#include <charconv>
#include <mutex>

#include <fmt/format.h>

#include "common/thread_priority.hpp"

namespace corvane::platform::pulse {
namespace {

void on_context_state(pa_context*, void* userdata) {
    auto* loop = static_cast<pa_threaded_mainloop*>(userdata);
    // The loop's thread carries every captured buffer on to its capture thread: a busy machine
    // must not keep it waiting. The first state change it sees itself raises it (some are seen
    // by the thread that connects). A callback queued for the thread instead would leak when the
    // connection fails before the loop runs it.
    static thread_local bool raised = false;
    if (!raised && pa_threaded_mainloop_in_thread(loop) != 0) {
        raised = true;
        (void)raise_audio_thread_priority();
    }
    pa_threaded_mainloop_signal(loop, 0);
}

void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

bool passed(const Connection::Deadline& deadline) {
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

std::string text_or_empty(const char* s) { return s == nullptr ? std::string() : std::string(s); }

bool port_unplugged(int available) { return available == PA_PORT_AVAILABLE_NO; }

template <class Info>
struct ListQuery {
    Connection* connection;
    std::vector<Info> items;
};

void on_sink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* q = static_cast<ListQuery<SinkInfo>*>(userdata);
    if (eol == 0 && info != nullptr) q->items.push_back(to_sink(*info));
    if (eol != 0) q->connection->signal();
}

void on_source(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* q = static_cast<ListQuery<SourceInfo>*>(userdata);
    if (eol == 0 && info != nullptr) q->items.push_back(to_source(*info));
    if (eol != 0) q->connection->signal();
}

std::optional<std::uint32_t> process_id(const pa_proplist* props) {
    const char* text = pa_proplist_gets(props, PA_PROP_APPLICATION_PROCESS_ID);
    if (text == nullptr) return std::nullopt;
    const std::string_view digits(text);
    std::uint32_t pid = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return pid;
}

void on_source_output(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
    auto* q = static_cast<ListQuery<SourceOutputInfo>*>(userdata);
    if (eol == 0 && info != nullptr) {
        q->items.push_back(SourceOutputInfo{info->index, info->source, info->corked != 0, process_id(info->proplist)});
    }
    if (eol != 0) q->connection->signal();
}

struct ServerQuery {
    Connection* connection;
    std::optional<ServerInfo> info;
};

void on_server(pa_context*, const pa_server_info* info, void* userdata) {
    auto* q = static_cast<ServerQuery*>(userdata);
    if (info != nullptr) q->info = ServerInfo{text_or_empty(info->default_sink_name), text_or_empty(info->default_source_name)};
    q->connection->signal();
}

}  // namespace

SinkInfo to_sink(const pa_sink_info& i) {
    SinkInfo s;
    s.index = i.index;
    s.name = text_or_empty(i.name);
    s.description = text_or_empty(i.description);
    s.monitor_source = text_or_empty(i.monitor_source_name);
    s.spec = i.sample_spec;
    if (i.active_port != nullptr) {
        s.active_port_type = i.active_port->type;
        s.unplugged = port_unplugged(i.active_port->available);
    }
    s.form_factor = text_or_empty(pa_proplist_gets(i.proplist, PA_PROP_DEVICE_FORM_FACTOR));
    return s;
}

SourceInfo to_source(const pa_source_info& i) {
    SourceInfo s;
    s.index = i.index;
    s.name = text_or_empty(i.name);
    s.description = text_or_empty(i.description);
    s.spec = i.sample_spec;
    s.is_monitor = i.monitor_of_sink != PA_INVALID_INDEX;
    if (i.active_port != nullptr) s.unplugged = port_unplugged(i.active_port->available);
    return s;
}

std::size_t frame_bytes(const pa_sample_spec& spec) { return pa_frame_size(&spec); }

Result<std::shared_ptr<Connection>> Connection::open(const char* client_name, std::chrono::milliseconds timeout) {
    const Deadline deadline = std::chrono::steady_clock::now() + timeout;
    std::shared_ptr<Connection> c(new Connection());
    c->loop_ = pa_threaded_mainloop_new();
    if (c->loop_ == nullptr) return fail("pa_threaded_mainloop_new failed");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, client_name);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.corvane.desktop");
    c->context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c->loop_), client_name, props);
    pa_proplist_free(props);
    if (c->context_ == nullptr) return fail("pa_context_new failed");
    pa_context_set_state_callback(c->context_, on_context_state, c->loop_);

    Lock lock(*c);
    if (pa_threaded_mainloop_start(c->loop_) < 0) return fail("pa_threaded_mainloop_start failed");
    c->started_ = true;
    // Never start a sound server of our own: no server means no devices.
    if (pa_context_connect(c->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return std::unexpected(c->failure("pa_context_connect"));
    }
    for (;;) {
        const auto state = pa_context_get_state(c->context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) return std::unexpected(c->failure("pa_context_connect"));
        if (passed(deadline)) return fail("pa_context_connect: the sound server did not answer in time");
        c->wait_until(deadline);
    }
    return c;
}

Result<std::shared_ptr<Connection>> Connection::shared(const char* client_name) {
    static std::mutex mu;
    static std::weak_ptr<Connection> current;
    std::lock_guard guard(mu);
    if (auto c = current.lock()) {
        Lock lock(*c);
        if (c->good()) return c;
    }
    auto opened = open(client_name);
    if (opened) current = *opened;
    return opened;
}

Connection::~Connection() {
    if (context_ != nullptr) {
        if (started_) {
            Lock lock(*this);
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        } else {
            pa_context_unref(context_);
        }
    }
    if (loop_ != nullptr) {
        if (started_) pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
}

bool Connection::good() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }

Error Connection::failure(std::string_view what) const {
    return Error(fmt::format("{}: {}", what, pa_strerror(pa_context_errno(context_))));
}

void Connection::wait_until(const Deadline& deadline) {
    if (!deadline) {
        wait();
        return;
    }
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pa_time_event* timer =
        pa_context_rttime_new(context_, pa_rtclock_now() + static_cast<pa_usec_t>(left.count()), on_deadline, loop_);
    wait();
    if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
}

Result<void> Connection::finish(pa_operation* op, std::string_view what, const Deadline& given) {
    if (op == nullptr) return std::unexpected(failure(what));
    const Deadline deadline = given ? given : std::chrono::steady_clock::now() + kServerReplyBound;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (!good() || passed(deadline)) {
            const bool late = good();
            pa_operation_cancel(op);
            pa_operation_unref(op);
            if (late) return fail("{}: the sound server did not answer in time", what);
            return std::unexpected(failure(what));
        }
        wait_until(deadline);
    }
    pa_operation_unref(op);
    return {};
}

Result<ServerInfo> Connection::server_info(const Deadline& deadline) {
    Lock lock(*this);
    ServerQuery q{this, std::nullopt};
    if (auto r = finish(pa_context_get_server_info(context_, on_server, &q), "pa_context_get_server_info", deadline); !r) {
        return std::unexpected(r.error());
    }
    if (!q.info) return std::unexpected(failure("pa_context_get_server_info"));
    return *q.info;
}

Result<std::vector<SinkInfo>> Connection::sinks() {
    Lock lock(*this);
    ListQuery<SinkInfo> q{this, {}};
    if (auto r = finish(pa_context_get_sink_info_list(context_, on_sink, &q), "pa_context_get_sink_info_list"); !r) {
        return std::unexpected(r.error());
    }
    return std::move(q.items);
}

Result<std::vector<SourceInfo>> Connection::sources(const Deadline& deadline) {
    Lock lock(*this);
    ListQuery<SourceInfo> q{this, {}};
    if (auto r = finish(pa_context_get_source_info_list(context_, on_source, &q), "pa_context_get_source_info_list",
                        deadline);
        !r) {
        return std::unexpected(r.error());
    }
    return std::move(q.items);
}

Result<SinkInfo> Connection::sink(const std::string& name, const Deadline& deadline) {
    Lock lock(*this);
    ListQuery<SinkInfo> q{this, {}};
    if (auto r = finish(pa_context_get_sink_info_by_name(context_, name.c_str(), on_sink, &q),
                        "pa_context_get_sink_info_by_name", deadline);
        !r) {
        return std::unexpected(r.error());
    }
    if (q.items.empty()) return fail("no playback device named '{}'", name);
    return std::move(q.items.front());
}

Result<SourceInfo> Connection::source(const std::string& name, const Deadline& deadline) {
    Lock lock(*this);
    ListQuery<SourceInfo> q{this, {}};
    if (auto r = finish(pa_context_get_source_info_by_name(context_, name.c_str(), on_source, &q),
                        "pa_context_get_source_info_by_name", deadline);
        !r) {
        return std::unexpected(r.error());
    }
    if (q.items.empty()) return fail("no capture device named '{}'", name);
    return std::move(q.items.front());
}

Result<std::vector<SourceOutputInfo>> Connection::source_outputs(const Deadline& deadline) {
    Lock lock(*this);
    ListQuery<SourceOutputInfo> q{this, {}};
    if (auto r = finish(pa_context_get_source_output_info_list(context_, on_source_output, &q),
                        "pa_context_get_source_output_info_list", deadline);
        !r) {
        return std::unexpected(r.error());
    }
    return std::move(q.items);
}

}  // namespace corvane::platform::pulse

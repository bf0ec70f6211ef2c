#include "platform/linux/pulse_device_watch.hpp"

namespace corvane::platform::pulse {
namespace {

bool passed(const Connection::Deadline& deadline) { return deadline && std::chrono::steady_clock::now() >= *deadline; }

}  // namespace

Result<std::unique_ptr<DeviceWatch>> DeviceWatch::start(const char* client_name, std::chrono::milliseconds timeout) {
    const Connection::Deadline deadline = std::chrono::steady_clock::now() + timeout;
    auto connection = Connection::open(client_name, timeout);
    if (!connection) return std::unexpected(connection.error());
    std::unique_ptr<DeviceWatch> watch(new DeviceWatch());
    watch->connection_ = *connection;
    watch->loop_ = watch->connection_->mainloop();
    Connection& c = *watch->connection_;
    Connection::Lock lock(c);
    pa_context_set_subscribe_callback(c.context(), on_notice, watch.get());
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                          PA_SUBSCRIPTION_MASK_SERVER);
    watch->track(pa_context_subscribe(c.context(), mask, nullptr, nullptr));
    // The first reading goes through the same callbacks as the notices' reads, so that the
    // tables change in the order the server sent things: a notice after the listing is applied
    // after it, never overwritten by it.
    watch->track(pa_context_get_sink_info_list(c.context(), on_sink, watch.get()));
    watch->track(pa_context_get_source_info_list(c.context(), on_source, watch.get()));
    if (auto r = watch->settle(deadline, "reading the devices"); !r) return std::unexpected(r.error());
    return watch;
}

DeviceWatch::~DeviceWatch() {
    if (!connection_) return;
    Connection::Lock lock(*connection_);
    pa_context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
}

bool DeviceWatch::good() {
    Connection::Lock lock(*connection_);
    return connection_->good() && !lost_read_;
}

void DeviceWatch::track(pa_operation* op) {
    if (op == nullptr) {
        lost_read_ = true;
        return;
    }
    // Counted back when it ends: answered, failed, or cancelled with the connection.
    ++in_flight_;
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        pa_operation_set_state_callback(
            op,
            [](pa_operation* o, void* self) {
                if (pa_operation_get_state(o) == PA_OPERATION_RUNNING) return;
                auto* w = static_cast<DeviceWatch*>(self);
                --w->in_flight_;
                pa_threaded_mainloop_signal(w->loop_, 0);
            },
            this);
    } else {
        --in_flight_;
    }
    pa_operation_unref(op);
}

Result<void> DeviceWatch::settle(const Connection::Deadline& deadline, std::string_view what) {
    while (in_flight_ > 0) {
        if (!connection_->good()) return std::unexpected(connection_->failure(what));
        if (passed(deadline)) return fail("{}: the sound server did not answer in time", what);
        connection_->wait_until(deadline);
    }
    if (lost_read_) return std::unexpected(connection_->failure(what));
    return {};
}

void DeviceWatch::on_notice(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto* w = static_cast<DeviceWatch*>(self);
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    // Server notices (a new default) need nothing here: every listing reads the defaults anew.
    if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
        if (removed) {
            w->sinks_.erase(index);
        } else {
            w->track(pa_context_get_sink_info_by_index(c, index, on_sink, w));
        }
    } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
        if (removed) {
            w->sources_.erase(index);
        } else {
            w->track(pa_context_get_source_info_by_index(c, index, on_source, w));
        }
    }
}

// A device that is gone by the time its read is answered comes with no record: its removal
// notice takes it out.
void DeviceWatch::on_sink(pa_context*, const pa_sink_info* info, int eol, void* self) {
    if (eol == 0 && info != nullptr) static_cast<DeviceWatch*>(self)->sinks_.insert_or_assign(info->index, to_sink(*info));
}

void DeviceWatch::on_source(pa_context*, const pa_source_info* info, int eol, void* self) {
    if (eol == 0 && info != nullptr) {
        static_cast<DeviceWatch*>(self)->sources_.insert_or_assign(info->index, to_source(*info));
    }
}

Result<DeviceListing> DeviceWatch::listing(const Connection::Deadline& deadline) {
    // One round trip: its answer comes after every notice the server sent before it, and the
    // reads those notices started are answered, in order, before anything asked after them.
    auto server = connection_->server_info(deadline);
    if (!server) return std::unexpected(server.error());
    Connection::Lock lock(*connection_);
    if (auto r = settle(deadline, "reading the devices"); !r) return std::unexpected(r.error());
    DeviceListing out{std::move(*server), {}, {}};
    out.sinks.reserve(sinks_.size());
    for (const auto& [index, sink] : sinks_) out.sinks.push_back(sink);
    out.sources.reserve(sources_.size());
    for (const auto& [index, source] : sources_) out.sources.push_back(source);
    return out;
}

}  // namespace corvane::platform::pulse

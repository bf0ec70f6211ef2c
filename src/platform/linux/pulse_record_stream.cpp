#include "platform/linux/pulse_record_stream.hpp"

namespace corvane::platform::pulse {
namespace {

// Each fragment wakes the loop thread and the capture thread behind it, and the fragment we ask
// for is also the latency the server runs the device at while nothing else asks for less.
// 50 ms pieces cost a fifth of the wake-ups of 10 ms ones; 100 ms frames are cut from two whole
// fragments, so a sound still reaches the frame that carries it well within 150 ms.
constexpr pa_usec_t kFragmentUsec = 50'000;

void on_cork_done(pa_stream*, int, void* userdata) { static_cast<Connection*>(userdata)->signal(); }

}  // namespace

void RecordStream::on_read(pa_stream* s, std::size_t readable, void* userdata) {
    auto* self = static_cast<RecordStream*>(userdata);
    // The server passes data on in whatever pieces the device renders, often a few ms when
    // another program plays or records with low latency. The reader hears of it once a whole
    // fragment is there, so its thread wakes once per fragment and not once per piece. The
    // library hands over what is readable: asking again would cost a system call per piece (each
    // call into it checks the process id).
    if (readable < self->fragment_bytes_) return;
    if (self->on_readable_) self->on_readable_(s, readable);
}

void RecordStream::on_state(pa_stream* s, void* userdata) {
    auto* self = static_cast<RecordStream*>(userdata);
    self->connection_->signal();
    const auto state = pa_stream_get_state(s);
    if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !self->failure_reported_) {
        self->failure_reported_ = true;
        if (self->on_failure_) self->on_failure_(self->connection_->failure("stream failed"));
    }
}

Result<std::unique_ptr<RecordStream>> RecordStream::connect(std::shared_ptr<Connection> connection,
                                                            const char* stream_name, const pa_sample_spec& spec,
                                                            const std::string& source, Readable on_readable,
                                                            Failed on_failure) {
    std::unique_ptr<RecordStream> self(new RecordStream());
    self->connection_ = std::move(connection);
    Connection& c = *self->connection_;
    Connection::Lock lock(c);
    self->stream_ = pa_stream_new(c.context(), stream_name, &spec, nullptr);
    if (self->stream_ == nullptr) return std::unexpected(c.failure("pa_stream_new"));
    pa_stream_set_state_callback(self->stream_, on_state, self.get());

    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));
    self->fragment_bytes_ = attr.fragsize;
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED |
                                                      PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(self->stream_, source.c_str(), &attr, flags) < 0) {
        return std::unexpected(c.failure("pa_stream_connect_record"));
    }
    // A server that never answers the stream's creation gives up the caller (a command, a
    // capture thread) at the reply bound.
    const Connection::Deadline deadline = std::chrono::steady_clock::now() + kServerReplyBound;
    for (;;) {
        const auto state = pa_stream_get_state(self->stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) return std::unexpected(c.failure("pa_stream_connect_record"));
        if (std::chrono::steady_clock::now() >= *deadline)
            return fail("pa_stream_connect_record: the sound server did not answer in time");
        c.wait_until(deadline);
    }
    // Callbacks only once connected: a failure while connecting is the connect's error.
    self->on_readable_ = std::move(on_readable);
    self->on_failure_ = std::move(on_failure);
    pa_stream_set_read_callback(self->stream_, on_read, self.get());
    return self;
}

RecordStream::~RecordStream() {
    if (stream_ == nullptr) return;
    Connection::Lock lock(*connection_);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

bool RecordStream::good() const { return pa_stream_get_state(stream_) == PA_STREAM_READY; }

Result<void> RecordStream::set_corked(bool corked) {
    Connection::Lock lock(*connection_);
    return connection_->finish(pa_stream_cork(stream_, corked ? 1 : 0, on_cork_done, connection_.get()),
                               "pa_stream_cork");
}

}  // namespace corvane::platform::pulse

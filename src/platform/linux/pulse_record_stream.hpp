#pragma once
// A record stream on a connection: created corked, with small fragments so that data arrives in
// about 50 ms pieces (without latency adjustment the server hands out 2 s fragments).

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/pulse_connection.hpp"

namespace corvane::platform::pulse {

class RecordStream {
public:
    // Both callbacks run on the loop's thread with the lock held; `on_readable` once at least a
    // fragment is there to read, with the bytes readable.
    using Readable = std::function<void(pa_stream*, std::size_t)>;
    using Failed = std::function<void(const Error&)>;

    [[nodiscard]] static Result<std::unique_ptr<RecordStream>> connect(std::shared_ptr<Connection> connection,
                                                                      const char* stream_name,
                                                                      const pa_sample_spec& spec,
                                                                      const std::string& source, Readable on_readable,
                                                                      Failed on_failure);
    // Disconnects; no callback runs afterwards.
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    [[nodiscard]] Result<void> set_corked(bool corked);
    [[nodiscard]] pa_stream* stream() const { return stream_; }
    [[nodiscard]] Connection& connection() const { return *connection_; }
    // With the lock held: the stream is still connected.
    [[nodiscard]] bool good() const;

private:
    RecordStream() = default;
    static void on_read(pa_stream* s, std::size_t readable, void* userdata);
    static void on_state(pa_stream* s, void* userdata);

    std::shared_ptr<Connection> connection_;
    pa_stream* stream_ = nullptr;
    Readable on_readable_;
    Failed on_failure_;
    bool failure_reported_ = false;
    std::size_t fragment_bytes_ = 0;
};

}  // namespace corvane::platform::pulse

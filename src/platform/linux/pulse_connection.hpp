#pragma once
// A connection to the PulseAudio server (PipeWire's pulse server too) on its own threaded main
// loop, with the few queries the device layers need. Callbacks of the library run on the loop's
// thread with the loop lock held; everything else takes the lock around its calls.

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform::pulse {

struct ServerInfo {
    std::string default_sink;
    std::string default_source;
};

struct SinkInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    std::string monitor_source;
    pa_sample_spec spec{};
    std::optional<std::uint32_t> active_port_type;  // pa_device_port_type; none without ports
    bool unplugged = false;                         // the active port reports nothing plugged in
    std::string form_factor;                        // "device.form_factor", "" when absent
};

// A recording stream of some client.
struct SourceOutputInfo {
    std::uint32_t index = 0;
    std::uint32_t source = 0;                // the index of the source it records
    bool corked = false;                     // paused: nothing is being recorded
    std::optional<std::uint32_t> client_pid;  // "application.process.id", when the client gave it
};

struct SourceInfo {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    pa_sample_spec spec{};
    bool is_monitor = false;
    bool unplugged = false;
};

// How long any wait on the server may take: a server that accepts and then says nothing (or
// stops answering) must hold neither a command nor the capture for long. Waits given no
// deadline of their own get this much from when they start.
inline constexpr std::chrono::milliseconds kServerReplyBound{2000};

class Connection {
public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    // Connects without starting a server. Fails with the library's text, or when `timeout`
    // passes first (a server that accepts but does not answer).
    [[nodiscard]] static Result<std::shared_ptr<Connection>> open(const char* client_name,
                                                                  std::chrono::milliseconds timeout = kServerReplyBound);
    // The program's one connection while anyone holds it: the capture's two streams share its
    // loop thread instead of running a thread and a server session each. A connection that
    // failed is replaced by a new one.
    [[nodiscard]] static Result<std::shared_ptr<Connection>> shared(const char* client_name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    class Lock {
    public:
        explicit Lock(Connection& c) : loop_(c.loop_) { pa_threaded_mainloop_lock(loop_); }
        ~Lock() { pa_threaded_mainloop_unlock(loop_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    [[nodiscard]] pa_context* context() const { return context_; }
    [[nodiscard]] pa_threaded_mainloop* mainloop() const { return loop_; }

    // With the lock held.
    void wait() { pa_threaded_mainloop_wait(loop_); }
    void signal() { pa_threaded_mainloop_signal(loop_, 0); }
    [[nodiscard]] bool good() const;
    // "<what>: <the library's text for the context's last error>"
    [[nodiscard]] Error failure(std::string_view what) const;
    // Waits for a signal, but not past `deadline`.
    void wait_until(const Deadline& deadline);
    // Waits for `op` to finish (its callback signals); fails when the connection fails or the
    // deadline (without one, the reply bound) passes first (the operation is then cancelled: its
    // callback will not run).
    [[nodiscard]] Result<void> finish(pa_operation* op, std::string_view what, const Deadline& deadline = std::nullopt);

    // Queries; each takes the lock, and each waits within the reply bound when given no deadline.
    [[nodiscard]] Result<ServerInfo> server_info(const Deadline& deadline = std::nullopt);
    [[nodiscard]] Result<std::vector<SinkInfo>> sinks();
    [[nodiscard]] Result<std::vector<SourceInfo>> sources(const Deadline& deadline = std::nullopt);
    [[nodiscard]] Result<SinkInfo> sink(const std::string& name, const Deadline& deadline = std::nullopt);
    [[nodiscard]] Result<SourceInfo> source(const std::string& name, const Deadline& deadline = std::nullopt);
    [[nodiscard]] Result<std::vector<SourceOutputInfo>> source_outputs(const Deadline& deadline = std::nullopt);

private:
    Connection() = default;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool started_ = false;
};

// The library's records as the device layers keep them.
[[nodiscard]] SinkInfo to_sink(const pa_sink_info& info);
[[nodiscard]] SourceInfo to_source(const pa_source_info& info);

// A stream's frame size for `spec`.
[[nodiscard]] std::size_t frame_bytes(const pa_sample_spec& spec);

}  // namespace corvane::platform::pulse

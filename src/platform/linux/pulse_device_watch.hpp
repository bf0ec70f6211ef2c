#pragma once
// The sound server's sinks and sources, kept up to date from its change notices on a connection
// of their own. Asking the server for its device lists is slow: it asks every running device's
// thread for its latency, about 40 ms for 80 sources on a busy machine, and the page asks on the
// main thread that every window waits on. Here a listing costs one round trip, which also makes
// sure every notice the server sent before it has been applied, so the answer is the server's
// state as of the question, as a fresh listing would give it.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "common/error.hpp"
#include "platform/linux/pulse_connection.hpp"

namespace corvane::platform::pulse {

struct DeviceListing {
    ServerInfo server;
    std::vector<SinkInfo> sinks;      // in the server's order
    std::vector<SourceInfo> sources;  // in the server's order, monitors included
};

class DeviceWatch {
public:
    // Connects (without starting a server), subscribes to the device and server notices and
    // reads every sink and source once, all within `timeout`.
    [[nodiscard]] static Result<std::unique_ptr<DeviceWatch>> start(const char* client_name,
                                                                    std::chrono::milliseconds timeout);
    ~DeviceWatch();
    DeviceWatch(const DeviceWatch&) = delete;
    DeviceWatch& operator=(const DeviceWatch&) = delete;

    // The devices and defaults as the server has them now; fails when the connection failed or
    // the server did not answer before `deadline`.
    [[nodiscard]] Result<DeviceListing> listing(const Connection::Deadline& deadline);
    // False once the connection has failed (the server went away): make a new watch.
    [[nodiscard]] bool good();

private:
    DeviceWatch() = default;
    // Loop thread, lock held.
    static void on_notice(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void on_sink(pa_context* c, const pa_sink_info* info, int eol, void* self);
    static void on_source(pa_context* c, const pa_source_info* info, int eol, void* self);
    void track(pa_operation* op);
    // Lock held: waits until every read in flight has come back.
    Result<void> settle(const Connection::Deadline& deadline, std::string_view what);

    // Ordered by the server's index, which it hands out in increasing order and never reuses:
    // the order its own lists give.
    std::map<std::uint32_t, SinkInfo> sinks_;
    std::map<std::uint32_t, SourceInfo> sources_;
    int in_flight_ = 0;
    bool lost_read_ = false;  // a read could not be sent: the tables may miss a change
    pa_threaded_mainloop* loop_ = nullptr;
    // Last, so that it goes first: no callback runs once it is gone, while the tables still exist.
    std::shared_ptr<Connection> connection_;
};

}  // namespace corvane::platform::pulse

#pragma once
// Runs captures outside the application: a runtime of its own, scripted capture threads, the
// real processor and encoder, a temporary log directory and a recorder of the audio events.

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "audio/audio_commands.hpp"
#include "audio/session/dsp_steps.hpp"
#include "temp_dir.hpp"

namespace corvane::testing {

// A capture thread body that sends `chunks` chunks of a tone, then waits for its stop.
struct ScriptedSource {
    std::size_t chunks = 0;
    std::size_t chunk_len = 1600;
    float amplitude = 0.3F;
    std::chrono::microseconds pace{0};  // pause after each chunk
    bool end_after = false;             // drop the sender after the last chunk
    std::shared_ptr<std::atomic<std::size_t>> sent = std::make_shared<std::atomic<std::size_t>>(0);  // chunks queued
};

void play_source(const ScriptedSource& s, StopReceiver& stop, audio::ChunkSender chunks);

class EventLog {
public:
    void add(std::string json);
    [[nodiscard]] std::vector<std::string> all() const;
    // The default bounds hold under the sanitizers on a loaded machine; a wait whose condition
    // holds returns at once.
    bool wait_for(const std::function<bool(const std::vector<std::string>&)>& pred,
                  std::chrono::milliseconds limit = std::chrono::seconds(120)) const;
    bool wait_contains(const std::string& json, std::chrono::milliseconds limit = std::chrono::seconds(120)) const;
    // Events whose JSON begins with {"kind":"<kind>"
    [[nodiscard]] std::vector<std::string> of_kind(const std::string& kind) const;

private:
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::vector<std::string> events_;
};

class CaptureHarness {
public:
    CaptureHarness();
    ~CaptureHarness();

    audio::CaptureServices services;  // edit before the first start
    audio::AudioState state;
    EventLog events;
    TempDir log_dir;
    ScriptedSource mic;
    ScriptedSource loopback;

    [[nodiscard]] audio::CaptureConfig config(const std::string& server_url) const;
    // Runs audio_start to its reply: null or the error text.
    std::optional<std::string> start(audio::CaptureConfig config);
    void stop();
    void send_control(Json message);
    bool wait_stopped(std::size_t count = 1, std::chrono::milliseconds limit = std::chrono::seconds(120));
    [[nodiscard]] std::string meeting_log_text() const;

private:
    audio::CaptureHost host();
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::vector<std::thread> threads_;
    std::shared_ptr<audio::CaptureServices> frozen_;
};

}  // namespace corvane::testing

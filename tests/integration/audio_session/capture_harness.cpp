#include "capture_harness.hpp"

#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "audio/audio_event.hpp"

namespace corvane::testing {
namespace fs = std::filesystem;

void play_source(const ScriptedSource& s, StopReceiver& stop, audio::ChunkSender chunks) {
    std::size_t t = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < s.chunks && !stop.stopped(); ++i) {
        std::vector<float> c(s.chunk_len);
        for (auto& x : c) x = s.amplitude * static_cast<float>(std::sin(2.0 * 3.14159265 * 440.0 * static_cast<double>(t++) / 16000.0));
        if (!audio::blocking_send(chunks, std::move(c), stop)) return;
        ++*s.sent;
        // Paced on an absolute schedule, as a device delivers.
        if (s.pace.count() > 0) std::this_thread::sleep_until(start + static_cast<long>(i + 1) * s.pace);
    }
    if (s.end_after) chunks = audio::ChunkSender();
    while (!stop.wait_for(std::chrono::seconds(1))) {
    }
}

void EventLog::add(std::string json) {
    {
        std::lock_guard lock(mu_);
        events_.push_back(std::move(json));
    }
    cv_.notify_all();
}

std::vector<std::string> EventLog::all() const {
    std::lock_guard lock(mu_);
    return events_;
}

bool EventLog::wait_for(const std::function<bool(const std::vector<std::string>&)>& pred,
                        std::chrono::milliseconds limit) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, limit, [&] { return pred(events_); });
}

bool EventLog::wait_contains(const std::string& json, std::chrono::milliseconds limit) const {
    return wait_for([&](const auto& ev) { return std::find(ev.begin(), ev.end(), json) != ev.end(); }, limit);
}

std::vector<std::string> EventLog::of_kind(const std::string& kind) const {
    std::vector<std::string> out;
    const std::string prefix = "{\"kind\":\"" + kind + "\"";
    for (const auto& e : all()) {
        if (e.starts_with(prefix)) out.push_back(e);
    }
    return out;
}

CaptureHarness::CaptureHarness() {
    work_.emplace(io_.get_executor());
    for (int i = 0; i < 3; ++i) threads_.emplace_back([this] { io_.run(); });
    services.run_mic_capture = [this](std::optional<std::string>, std::string, StopReceiver stop,
                                      audio::ChunkSender chunks) { play_source(mic, stop, std::move(chunks)); };
    services.run_loopback_capture = [this](StopReceiver stop, std::string, audio::ChunkSender chunks) {
        play_source(loopback, stop, std::move(chunks));
    };
    services.detect_output_route = [] { return audio::OutputRoute::Isolated; };
    services.make_processor = audio::microphone_processor_factory();
    services.encode = audio::stereo_linear16_encoder();
    services.log_dir = [this]() -> Result<fs::path> { return log_dir.path(); };
    services.timing.session.ping_period = std::chrono::seconds(30);
    services.timing.session.reader_wait = std::chrono::seconds(5);
    services.timing.reconnect_base = std::chrono::milliseconds(5);
    services.timing.replace_wait = std::chrono::milliseconds(150);
}

CaptureHarness::~CaptureHarness() {
    work_.reset();
    for (auto& t : threads_) t.join();
}

audio::CaptureConfig CaptureHarness::config(const std::string& server_url) const {
    audio::CaptureConfig c;
    c.server_url = server_url;
    c.auth_token = "tok";
    c.session_id = "abcd1234-0000-4000-8000-000000000000";
    return c;
}

audio::CaptureHost CaptureHarness::host() {
    if (!frozen_) frozen_ = std::make_shared<audio::CaptureServices>(services);
    return audio::CaptureHost{state, frozen_, [this](const audio::AudioEvent& e) { events.add(audio::audio_event_json(e)); },
                              io_.get_executor()};
}

std::optional<std::string> CaptureHarness::start(audio::CaptureConfig c) {
    std::promise<std::optional<std::string>> done;
    auto f = done.get_future();
    boost::asio::co_spawn(io_, audio::audio_start(host(), std::move(c)),
                          [&done](std::exception_ptr, std::optional<std::string> r) { done.set_value(std::move(r)); });
    return f.get();
}

void CaptureHarness::stop() {
    std::promise<void> done;
    auto f = done.get_future();
    boost::asio::co_spawn(io_, audio::audio_stop(host()), [&done](std::exception_ptr) { done.set_value(); });
    f.get();
}

void CaptureHarness::send_control(Json message) {
    std::promise<void> done;
    auto f = done.get_future();
    boost::asio::co_spawn(io_, audio::audio_send_control(host(), std::move(message)),
                          [&done](std::exception_ptr) { done.set_value(); });
    f.get();
}

bool CaptureHarness::wait_stopped(std::size_t count, std::chrono::milliseconds limit) {
    return events.wait_for(
        [&](const auto& ev) {
            return static_cast<std::size_t>(std::count_if(ev.begin(), ev.end(), [](const std::string& e) {
                       return e.starts_with("{\"kind\":\"stopped\"");
                   })) >= count;
        },
        limit);
}

std::string CaptureHarness::meeting_log_text() const {
    for (const auto& e : fs::directory_iterator(log_dir.path())) {
        const auto name = e.path().filename().string();
        if (name.starts_with("meeting-") && name.ends_with(".log")) {
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        }
    }
    return "";
}

}  // namespace corvane::testing

#include "platform/fake/fake_loopback.hpp"

#include <algorithm>
#include "platform/auto_reset_event.hpp"

namespace corvane::platform::fake {
namespace {

using namespace loopback;
using State = FakeLoopbackSystem::State;


template <class T>
Result<T> failed_or(const std::shared_ptr<State>& s, LoopbackCall call, T value) {
    if (auto e = s->enter(call)) return std::unexpected(*e);
    return value;
}

class FakeCaptureClient final : public CaptureClient {
public:
    explicit FakeCaptureClient(std::shared_ptr<State> s) : s_(std::move(s)) {}
    ~FakeCaptureClient() override { s_->record(LoopbackCall::ReleaseCaptureClient); }
    FakeCaptureClient(const FakeCaptureClient&) = delete;
    FakeCaptureClient& operator=(const FakeCaptureClient&) = delete;

    Result<std::uint32_t> next_packet_size() override {
        if (auto e = s_->enter(LoopbackCall::NextPacketSize)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        if (!current_ && !s_->packets.empty()) {
            current_ = std::move(s_->packets.front());
            s_->packets.pop_front();
        }
        return current_ ? current_->reported_frames : 0U;
    }

    Result<Packet> get_buffer() override {
        if (auto e = s_->enter(LoopbackCall::GetBuffer)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        if (!current_) return fail("no packet ready");
        Packet p;
        p.frames = current_->frames;
        p.silent = current_->silent;
        if (!current_->silent) p.data = current_->interleaved;
        return p;
    }

    Result<void> release_buffer(std::uint32_t) override {
        if (auto e = s_->enter(LoopbackCall::ReleaseBuffer)) return std::unexpected(*e);
        {
            std::lock_guard lock(s_->mu);
            current_.reset();
        }
        s_->cv.notify_all();
        return {};
    }

private:
    std::shared_ptr<State> s_;
    std::optional<FakeLoopbackSystem::FakePacket> current_;
};

class FakeAudioClient final : public AudioClient {
public:
    explicit FakeAudioClient(std::shared_ptr<State> s) : s_(std::move(s)) {}
    ~FakeAudioClient() override { s_->record(LoopbackCall::ReleaseAudioClient); }
    FakeAudioClient(const FakeAudioClient&) = delete;
    FakeAudioClient& operator=(const FakeAudioClient&) = delete;

    Result<MixFormat> mix_format() override {
        if (auto e = s_->enter(LoopbackCall::MixFormat)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        return s_->format;
    }
    Result<void> initialize_loopback(const MixFormat& format, std::chrono::microseconds duration) override {
        if (auto e = s_->enter(LoopbackCall::InitializeLoopback)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        s_->initialized_with = format;
        s_->buffer_duration = duration;
        return {};
    }
    Result<void> set_event_handle(std::shared_ptr<CaptureEvent> event) override {
        if (auto e = s_->enter(LoopbackCall::SetEventHandle)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        s_->event = std::move(event);
        if (!s_->packets.empty()) static_cast<AutoResetEvent&>(*s_->event).set();
        return {};
    }
    Result<std::unique_ptr<CaptureClient>> capture_client() override {
        return failed_or(s_, LoopbackCall::CaptureClient,
                         std::unique_ptr<CaptureClient>(std::make_unique<FakeCaptureClient>(s_)));
    }
    Result<void> start() override {
        if (auto e = s_->enter(LoopbackCall::Start)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        s_->started = true;
        return {};
    }
    Result<void> stop() override {
        if (auto e = s_->enter(LoopbackCall::Stop)) return std::unexpected(*e);
        std::lock_guard lock(s_->mu);
        s_->started = false;
        return {};
    }

private:
    std::shared_ptr<State> s_;
};

class FakeEndpoint final : public RenderEndpoint {
public:
    explicit FakeEndpoint(std::shared_ptr<State> s) : s_(std::move(s)) {}
    ~FakeEndpoint() override { s_->record(LoopbackCall::ReleaseEndpoint); }
    FakeEndpoint(const FakeEndpoint&) = delete;
    FakeEndpoint& operator=(const FakeEndpoint&) = delete;
    Result<std::unique_ptr<AudioClient>> activate_audio_client() override {
        return failed_or(s_, LoopbackCall::ActivateAudioClient,
                         std::unique_ptr<AudioClient>(std::make_unique<FakeAudioClient>(s_)));
    }

private:
    std::shared_ptr<State> s_;
};

class FakeEnumerator final : public DeviceEnumerator {
public:
    explicit FakeEnumerator(std::shared_ptr<State> s) : s_(std::move(s)) {}
    ~FakeEnumerator() override { s_->record(LoopbackCall::ReleaseEnumerator); }
    FakeEnumerator(const FakeEnumerator&) = delete;
    FakeEnumerator& operator=(const FakeEnumerator&) = delete;
    Result<std::unique_ptr<RenderEndpoint>> default_render_endpoint() override {
        return failed_or(s_, LoopbackCall::DefaultRenderEndpoint,
                         std::unique_ptr<RenderEndpoint>(std::make_unique<FakeEndpoint>(s_)));
    }

private:
    std::shared_ptr<State> s_;
};

}  // namespace

std::optional<Error> State::enter(LoopbackCall call) {
    std::lock_guard lock(mu);
    calls.push_back(call);
    cv.notify_all();
    if (failure && failure->first == call) return failure->second;
    return std::nullopt;
}

void State::record(LoopbackCall call) {
    std::lock_guard lock(mu);
    calls.push_back(call);
    cv.notify_all();
}

FakeLoopbackSystem::FakeLoopbackSystem() = default;

void FakeLoopbackSystem::set_mix_format(MixFormat format) {
    std::lock_guard lock(s_->mu);
    s_->format = format;
}

void FakeLoopbackSystem::fail_at(LoopbackCall call, Error error) {
    std::lock_guard lock(s_->mu);
    s_->failure = std::make_pair(call, std::move(error));
}

void FakeLoopbackSystem::push_packet(std::vector<float> interleaved, bool silent) {
    std::lock_guard lock(s_->mu);
    const std::uint16_t channels = std::max<std::uint16_t>(s_->format.channels, 1);
    FakePacket p;
    p.frames = static_cast<std::uint32_t>(interleaved.size() / channels);
    p.reported_frames = p.frames;
    p.silent = silent;
    p.interleaved = std::move(interleaved);
    s_->packets.push_back(std::move(p));
    if (s_->event) static_cast<AutoResetEvent&>(*s_->event).set();
}

void FakeLoopbackSystem::push_empty_packet() {
    std::lock_guard lock(s_->mu);
    FakePacket p;
    p.reported_frames = 1;
    s_->packets.push_back(std::move(p));
    if (s_->event) static_cast<AutoResetEvent&>(*s_->event).set();
}

std::vector<LoopbackCall> FakeLoopbackSystem::calls() const {
    std::lock_guard lock(s_->mu);
    return s_->calls;
}

std::size_t FakeLoopbackSystem::queued_packets() const {
    std::lock_guard lock(s_->mu);
    return s_->packets.size();
}

bool FakeLoopbackSystem::wait_for_call(LoopbackCall call, std::chrono::milliseconds timeout) {
    std::unique_lock lock(s_->mu);
    return s_->cv.wait_for(lock, timeout, [&] { return std::ranges::find(s_->calls, call) != s_->calls.end(); });
}

bool FakeLoopbackSystem::wait_until_drained(std::chrono::milliseconds timeout) {
    std::unique_lock lock(s_->mu);
    return s_->cv.wait_for(lock, timeout, [&] { return s_->packets.empty(); });
}

std::optional<MixFormat> FakeLoopbackSystem::initialized_with() const {
    std::lock_guard lock(s_->mu);
    return s_->initialized_with;
}

std::optional<std::chrono::microseconds> FakeLoopbackSystem::buffer_duration() const {
    std::lock_guard lock(s_->mu);
    return s_->buffer_duration;
}

Result<void> FakeLoopbackSystem::initialize_thread() {
    if (auto e = s_->enter(LoopbackCall::InitializeThread)) return std::unexpected(*e);
    return {};
}

void FakeLoopbackSystem::uninitialize_thread() { s_->record(LoopbackCall::UninitializeThread); }

Result<std::unique_ptr<DeviceEnumerator>> FakeLoopbackSystem::create_enumerator() {
    return failed_or(s_, LoopbackCall::CreateEnumerator,
                     std::unique_ptr<DeviceEnumerator>(std::make_unique<FakeEnumerator>(s_)));
}

Result<std::shared_ptr<CaptureEvent>> FakeLoopbackSystem::create_event() {
    return failed_or(s_, LoopbackCall::CreateEvent, std::shared_ptr<CaptureEvent>(std::make_shared<AutoResetEvent>()));
}

}  // namespace corvane::platform::fake

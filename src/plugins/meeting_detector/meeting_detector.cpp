#include "plugins/meeting_detector/meeting_detector.hpp"

#include <pthread.h>

#include <exception>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "common/log.hpp"
#include "platform/backends.hpp"
#include "plugins/meeting_detector/audio_route.hpp"
#include "plugins/meeting_detector/events.hpp"
#include "plugins/meeting_detector/scan.hpp"

namespace corvane::meeting_detector {

struct MeetingDetector::Core {
    explicit Core(DetectorServices s) : services(std::move(s)) {}
    DetectorServices services;
    DetectorState state;
    // Held from a pass's last look at the flags until its events are handed on; `stop` takes it
    // once to know that no event of a stopped pass is still on its way.
    std::mutex emitting;
    int live_threads = 0;  // guarded by the state's lock

    [[nodiscard]] ScanSources sources(std::chrono::milliseconds address_bar_wait) const {
        return ScanSources{services.processes.get(), services.foreground.get(), services.address_bar.get(),
                           services.capture_route.get(), address_bar_wait};
    }
};

namespace {

void name_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

// Waits up to `period`, waking early when the thread's generation is over. Returns whether the
// thread should go on.
template <class C>
bool pause(C& core, std::uint64_t gen, std::chrono::milliseconds period) {
    auto g = core.state.guard();
    return !core.state.changed.wait_for(g.lock, period, [&] { return !core.state.current(gen); });
}

template <class C>
bool still_current(C& core, std::uint64_t gen) {
    auto g = core.state.guard();
    return core.state.current(gen);
}

template <class C>
void run_meeting_detector(C& core, std::uint64_t gen, const Emitter& emit) {
    const auto sources = core.sources(core.services.timings.address_bar_wait);
    while (still_current(core, gen)) {
        const auto scan = scan_meeting_apps(sources);
        // The sound server is asked once per pass, before the lock, so that a slow server never
        // holds up the commands waiting for it.
        std::unordered_set<std::uint32_t> capturing;
        if (!scan.empty() && core.services.capture_route) {
            if (auto pids = core.services.capture_route->active_capture_pids()) {
                capturing.insert(pids->begin(), pids->end());
            }
        }
        std::vector<DetectorEvent> events;
        std::unique_lock emitting(core.emitting);
        {
            auto g = core.state.guard();
            // A pass overtaken by a stop leaves the tables alone and says nothing.
            if (!core.state.current(gen)) return;
            events = apply_pass(core.state.tables, scan,
                                [&](std::uint32_t pid) { return pid != 0 && capturing.contains(pid); });
        }
        for (const auto& e : events) emit(e.name, to_json(e.app));
        emitting.unlock();
        if (!pause(core, gen, core.services.timings.scan_period)) return;
    }
}

template <class C>
void watch_audio_route(C& core, std::uint64_t gen, const Emitter& emit) {
    RouteTracker tracker;
    while (still_current(core, gen)) {
        std::optional<AudioRoute> reading;
        if (core.services.capture_route) reading = read_default_capture_device(*core.services.capture_route);
        {
            std::lock_guard emitting(core.emitting);
            if (!still_current(core, gen)) return;
            if (auto route = tracker.observe(reading)) emit(events::audio_route_changed, to_json(*route));
        }
        if (!pause(core, gen, core.services.timings.route_period)) return;
    }
}

}  // namespace

Result<void> spawn_detached(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        return fail("{}", e.what());
    }
    return {};
}

DetectorServices platform_detector_services() {
    auto b = platform::backends();
    DetectorServices s;
    s.processes = b.processes;
    s.foreground = b.foreground;
    s.address_bar = b.address_bar;
    s.capture_route = b.capture_route;
    return s;
}

MeetingDetector::MeetingDetector(DetectorServices services) : core_(std::make_shared<Core>(std::move(services))) {}

MeetingDetector::~MeetingDetector() {
    auto g = core_->state.guard();
    core_->state.running = false;
    ++core_->state.generation;
    core_->state.changed.notify_all();
    // Each thread is at most one bounded platform call away from noticing.
    const bool ended = core_->state.changed.wait_for(g.lock, std::chrono::seconds(10),
                                                     [&] { return core_->live_threads == 0; });
    if (!ended) log::warn(kLogTarget, "meeting detection threads still running at shutdown");
}

DetectorState& MeetingDetector::state() { return core_->state; }

Result<void> MeetingDetector::start(Emitter emit) {
    std::uint64_t gen = 0;
    {
        auto g = core_->state.guard();
        if (g.poisoned()) return fail(std::string(kPoisonedLock));
        if (core_->state.running) return {};
        core_->state.running = true;
        gen = ++core_->state.generation;
    }

    using Body = void (*)(Core&, std::uint64_t, const Emitter&);
    const auto launch = [&](const char* thread_name, Body body) -> Result<void> {
        {
            auto g = core_->state.guard();
            ++core_->live_threads;
        }
        auto spawned = core_->services.spawn([core = core_, gen, emit, thread_name, body] {
            name_thread(thread_name);
            try {
                body(*core, gen, emit);
            } catch (const std::exception& e) {
                log::error(kLogTarget, "{} thread failed: {}", thread_name, e.what());
            } catch (...) {
                log::error(kLogTarget, "{} thread failed", thread_name);
            }
            auto g = core->state.guard();
            --core->live_threads;
            core->state.changed.notify_all();
        });
        if (spawned) return {};
        auto g = core_->state.guard();
        --core_->live_threads;
        // Detection is not running after all: a later start may try again, and a thread that
        // did start ends at its next look.
        if (core_->state.generation == gen) {
            core_->state.running = false;
            ++core_->state.generation;
            core_->state.changed.notify_all();
        }
        return fail("failed to spawn thread: {}", spawned.error().message());
    };

    if (auto r = launch("meeting-detect", run_meeting_detector<Core>); !r) return r;
    return launch("audio-route", watch_audio_route<Core>);
}

Result<void> MeetingDetector::stop() {
    {
        auto g = core_->state.guard();
        if (g.poisoned()) return fail(std::string(kPoisonedLock));
        core_->state.running = false;
        ++core_->state.generation;
        clear_on_stop(core_->state.tables);
        core_->state.changed.notify_all();
    }
    // A pass that was handing on its events when the stop came finishes doing so first.
    std::lock_guard emitting(core_->emitting);
    return {};
}

std::vector<MeetingApp> MeetingDetector::active_meeting_apps() {
    return scan_meeting_apps(core_->sources(core_->services.timings.query_address_bar_wait));
}

}  // namespace corvane::meeting_detector

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <set>
#include <thread>

#include "lib/events.hpp"
#include "plugins/meeting_detector/detector_state.hpp"
#include "scan_fixture.hpp"

namespace corvane::meeting_detector {
namespace {

namespace ev = lib::events;

const MeetingApp kZoom{"Zoom", "Zoom.exe", 10, std::nullopt};
const MeetingApp kChromeMeet{"Google Meet", "chrome.exe", 20, "https://meet.google.com/abc-defg-hij"};
const MeetingApp kSlack{"Slack", "slack.exe", 30, std::nullopt};

DetectorEvent ended(const char* key) { return {ev::meeting_app_ended, MeetingApp{key, key, 0, std::nullopt}}; }

// One pass per entry: what the scan gave, which pids were capturing, and the events expected.
struct Pass {
    std::vector<MeetingApp> scan;
    std::set<std::uint32_t> capturing;
    std::vector<DetectorEvent> want;
};

void run_passes(const char* name, const std::vector<Pass>& passes) {
    DetectorTables t;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const auto& p = passes[i];
        auto got = apply_pass(t, p.scan, [&](std::uint32_t pid) { return p.capturing.contains(pid); });
        EXPECT_EQ(got, p.want) << name << ", pass " << i + 1;
    }
}

TEST(DetectorPass, AppsAreDetectedOnceAndEndAfterThreeMissingPasses) {
    run_passes("missing twice, then back: nothing",
               {{{kZoom}, {}, {{ev::meeting_app_detected, kZoom}}}, {{}, {}, {}}, {{}, {}, {}}, {{kZoom}, {}, {}},
                {{}, {}, {}}, {{}, {}, {}}, {{kZoom}, {}, {}}});
    run_passes("missing three times: ended, then detected afresh",
               {{{kZoom}, {}, {{ev::meeting_app_detected, kZoom}}},
                {{}, {}, {}},
                {{}, {}, {}},
                {{}, {}, {ended("Zoom.exe")}},
                {{}, {}, {}},
                {{kZoom}, {}, {{ev::meeting_app_detected, kZoom}}}});
    const MeetingApp moved{"Google Meet", "chrome.exe", 21, "https://meet.google.com/xyz-abcd-efg"};
    run_passes("details change under a known key: nothing",
               {{{kChromeMeet}, {}, {{ev::meeting_app_detected, kChromeMeet}}}, {{moved}, {}, {}}});
}

TEST(DetectorPass, SeveralKeysEndInOnePass) {
    DetectorTables t;
    const auto never = [](std::uint32_t) { return false; };
    (void)apply_pass(t, {kZoom, kSlack, kChromeMeet}, never);
    (void)apply_pass(t, {kChromeMeet}, never);
    (void)apply_pass(t, {kChromeMeet}, never);
    auto got = apply_pass(t, {kChromeMeet}, never);
    std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.app.bundle_id < b.app.bundle_id; });
    EXPECT_EQ(got, (std::vector{ended("Zoom.exe"), ended("slack.exe")}));
    EXPECT_EQ(t.known_apps, std::unordered_set<std::string>{"chrome.exe"});
    EXPECT_TRUE(t.missing_scans.empty());
}

TEST(DetectorPass, MicrophoneEngagementAndRelease) {
    run_passes("detected and engaged in one pass, in that order",
               {{{kZoom}, {10}, {{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}},
                {{kZoom}, {10}, {}}});
    run_passes("idle twice, then capturing again: no second engagement",
               {{{kZoom}, {10}, {{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}},
                {{kZoom}, {}, {}},
                {{kZoom}, {}, {}},
                {{kZoom}, {10}, {}},
                {{kZoom}, {}, {}},
                {{kZoom}, {}, {}},
                {{kZoom}, {10}, {}}});
    run_passes("idle three times: released silently, engaged again later",
               {{{kZoom}, {10}, {{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}},
                {{kZoom}, {}, {}},
                {{kZoom}, {}, {}},
                {{kZoom}, {}, {}},
                {{kZoom}, {10}, {{ev::meeting_app_mic_engaged, kZoom}}}});
    run_passes("another process capturing does not engage",
               {{{kZoom}, {11}, {{ev::meeting_app_detected, kZoom}}}});
    run_passes("an ended app that returns engages afresh",
               {{{kZoom}, {10}, {{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}},
                {{}, {10}, {}},
                {{}, {10}, {}},
                {{}, {10}, {ended("Zoom.exe")}},
                {{kZoom}, {10}, {{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}}});
}

TEST(DetectorPass, StoppingKeepsOnlyIdleCounts) {
    DetectorTables t;
    (void)apply_pass(t, {kZoom}, [](std::uint32_t) { return true; });
    (void)apply_pass(t, {kZoom}, [](std::uint32_t) { return false; });
    (void)apply_pass(t, {}, [](std::uint32_t) { return false; });
    clear_on_stop(t);
    EXPECT_TRUE(t.known_apps.empty());
    EXPECT_TRUE(t.missing_scans.empty());
    EXPECT_TRUE(t.mic_engaged.empty());
    // A count left behind is dropped the next time the key is engaged, before it counts again.
    const auto got = apply_pass(t, {kZoom}, [](std::uint32_t) { return true; });
    EXPECT_EQ(got, (std::vector<DetectorEvent>{{ev::meeting_app_detected, kZoom}, {ev::meeting_app_mic_engaged, kZoom}}));
    EXPECT_FALSE(t.mic_idle_scans.contains("Zoom.exe"));
}

// Records emitted events for the threaded tests.
class Recorder {
public:
    Emitter emitter() {
        return [this](std::string_view event, const Json& payload) {
            std::lock_guard lock(mu_);
            events_.emplace_back(std::string(event), to_compact(payload));
            cv_.notify_all();
        };
    }
    // Waits (generously) until `n` events named `event` arrived.
    bool wait_for(std::string_view event, std::size_t n, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mu_);
        return cv_.wait_for(lock, limit, [&] { return count_locked(event) >= n; });
    }
    std::size_t count(std::string_view event) {
        std::lock_guard lock(mu_);
        return count_locked(event);
    }
    std::vector<std::pair<std::string, std::string>> events() {
        std::lock_guard lock(mu_);
        return events_;
    }

private:
    std::size_t count_locked(std::string_view event) const {
        return static_cast<std::size_t>(
            std::count_if(events_.begin(), events_.end(), [&](const auto& e) { return e.first == event; }));
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::pair<std::string, std::string>> events_;
};

// Counts the detection threads alive, through the detector's own thread spawner.
struct ThreadCount {
    std::mutex mu;
    std::condition_variable cv;
    int alive = 0;
    int failures_left = 0;  // the next spawns that fail

    ThreadSpawner spawner() {
        return [this](std::function<void()> body) -> Result<void> {
            {
                std::lock_guard lock(mu);
                if (failures_left > 0) {
                    --failures_left;
                    return fail("Resource temporarily unavailable");
                }
                ++alive;
            }
            return spawn_detached([this, body = std::move(body)] {
                body();
                std::lock_guard lock(mu);
                --alive;
                cv.notify_all();
            });
        };
    }
    bool wait_alive(int n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(20), [&] { return alive == n; });
    }
};

constexpr DetectorTimings kFast{std::chrono::milliseconds(20), std::chrono::milliseconds(20),
                                std::chrono::milliseconds(200), std::chrono::milliseconds(200)};

// Real detection threads over scripted sources, counted through the detector's spawner.
struct Threaded {
    Threaded() { s.route->set_default_device("Built-in Microphone"); }
    [[nodiscard]] DetectorServices services() {
        auto out = s.services(kFast);
        out.spawn = threads.spawner();
        return out;
    }
    Sources s;
    ThreadCount threads;
    Recorder rec;
};

TEST(MeetingDetectorThreads, DetectsEngagesAndEndsWithRouteAnnouncedOnce) {
    Threaded t;
    auto& [s, threads, rec] = t;
    {
        MeetingDetector detector(t.services());
        ASSERT_TRUE(detector.start(rec.emitter()));
        ASSERT_TRUE(rec.wait_for(ev::audio_route_changed, 1));

        s.run({{4242, "zoom"}});
        s.route->set_capturing(std::vector<std::uint32_t>{4242});
        ASSERT_TRUE(rec.wait_for(ev::meeting_app_mic_engaged, 1));
        s.run({});
        ASSERT_TRUE(rec.wait_for(ev::meeting_app_ended, 1));
        // Many route readings later, the unchanged device is still announced once.
        const int reads = s.route->device_reads();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (s.route->device_reads() < reads + 5 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        ASSERT_TRUE(detector.stop());
    }
    EXPECT_TRUE(threads.wait_alive(0));
    const auto events = rec.events();
    std::vector<std::pair<std::string, std::string>> meeting;
    for (const auto& e : events) {
        if (e.first != ev::audio_route_changed) meeting.push_back(e);
    }
    EXPECT_EQ(meeting, (std::vector<std::pair<std::string, std::string>>{
                           {"meeting-app-detected", R"({"app":"Zoom","bundle_id":"Zoom.exe","pid":4242,"url":null})"},
                           {"meeting-app-mic-engaged", R"({"app":"Zoom","bundle_id":"Zoom.exe","pid":4242,"url":null})"},
                           {"meeting-app-ended", R"({"app":"Zoom.exe","bundle_id":"Zoom.exe","pid":0,"url":null})"}}));
    EXPECT_EQ(rec.count(ev::audio_route_changed), 1U);
    EXPECT_EQ(events.front().second, R"({"device_name":"Built-in Microphone","is_virtual":false})");
}

TEST(MeetingDetectorThreads, QuickStopAndStartLeavesOneDetectorAndOneWatcher) {
    Threaded t;
    auto& [s, threads, rec] = t;
    MeetingDetector detector(t.services());
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(detector.start(rec.emitter()));
        ASSERT_TRUE(detector.start(rec.emitter()));  // a second start while running starts nothing
        ASSERT_TRUE(detector.stop());
    }
    ASSERT_TRUE(detector.start(rec.emitter()));
    EXPECT_TRUE(threads.wait_alive(2)) << "stale threads end on their own";
    ASSERT_TRUE(detector.stop());
    EXPECT_TRUE(threads.wait_alive(0));
}

TEST(MeetingDetectorThreads, APassOvertakenByAStopSaysNothing) {
    Threaded t;
    auto& [s, threads, rec] = t;
    auto services = t.services();
    services.timings.address_bar_wait = std::chrono::minutes(5);  // the pass waits until released
    MeetingDetector detector(services);
    s.run({{20, "chrome"}, {22, "zoom"}});
    s.foreground->set({1, 20});
    s.address_bar->set(20, "https://meet.google.com/abc-defg-hij");
    s.address_bar->hang(true);  // the first pass waits in the address bar
    ASSERT_TRUE(detector.start(rec.emitter()));
    const auto asked_by = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s.address_bar->queries().empty() && std::chrono::steady_clock::now() < asked_by) std::this_thread::yield();
    ASSERT_FALSE(s.address_bar->queries().empty()) << "the first pass never asked the address bar";
    ASSERT_TRUE(detector.stop());
    s.address_bar->hang(false);
    ASSERT_TRUE(threads.wait_alive(0));
    EXPECT_EQ(rec.count(ev::meeting_app_detected), 0U);
}

TEST(MeetingDetectorThreads, AThreadThatCannotBeCreatedIsAnErrorAndStartCanBeRetried) {
    Threaded t;
    auto& [s, threads, rec] = t;
    MeetingDetector detector(t.services());
    // First spawn (the detector) fails.
    {
        std::lock_guard lock(threads.mu);
        threads.failures_left = 1;
    }
    auto first = detector.start(rec.emitter());
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message(), "failed to spawn thread: Resource temporarily unavailable");
    {
        auto g = detector.state().guard();
        EXPECT_FALSE(detector.state().running);
    }
    // Now it works: detection really starts.
    ASSERT_TRUE(detector.start(rec.emitter()));
    EXPECT_TRUE(rec.wait_for(ev::audio_route_changed, 1));
    ASSERT_TRUE(detector.stop());
    EXPECT_TRUE(threads.wait_alive(0));
}

TEST(MeetingDetectorThreads, AFailedWatcherTakesTheStartedDetectorDownWithIt) {
    Sources s;
    ThreadCount threads;
    // Let the detector thread start, then fail the watcher's.
    int calls = 0;
    auto services = s.services(kFast);
    auto inner = threads.spawner();
    services.spawn = [&](std::function<void()> body) -> Result<void> {
        if (++calls == 2) return fail("Resource temporarily unavailable");
        return inner(std::move(body));
    };
    Recorder rec;
    MeetingDetector detector(services);
    ASSERT_FALSE(detector.start(rec.emitter()));
    EXPECT_TRUE(threads.wait_alive(0)) << "the detector thread ends once the start failed";
    {
        auto g = detector.state().guard();
        EXPECT_FALSE(detector.state().running);
    }
}

TEST(MeetingDetectorThreads, APoisonedLockRefusesTheCommandsButNotTheScan) {
    Sources s;
    s.run({{22, "zoom"}});
    MeetingDetector detector(s.services(kFast));
    try {
        auto g = detector.state().guard();
        throw std::runtime_error("failed inside");
    } catch (const std::runtime_error&) {
    }
    Recorder rec;
    auto started = detector.start(rec.emitter());
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), "poisoned lock: another task failed inside");
    auto stopped = detector.stop();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message(), "poisoned lock: another task failed inside");
    EXPECT_EQ(detector.active_meeting_apps().size(), 1U);
}

}  // namespace
}  // namespace corvane::meeting_detector

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/post.hpp>

#include "audio/session/capture_runtime.hpp"

namespace corvane::audio {
namespace {

namespace net = boost::asio;
using namespace std::chrono_literals;

std::string this_thread_name() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Work posted from several threads runs on one thread, named for the OS's thread list.
TEST(CaptureRuntime, WorkPostedFromAnyThreadRunsOnItsOneNamedThread) {
    CaptureRuntime runtime;
    std::mutex mu;
    std::set<std::thread::id> ran_on;
    std::set<std::string> names;
    constexpr int kPosters = 4;
    constexpr int kEach = 50;
    std::latch done(kPosters * kEach);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                net::post(runtime.executor(), [&] {
                    {
                        std::lock_guard lock(mu);
                        ran_on.insert(std::this_thread::get_id());
                        names.insert(this_thread_name());
                    }
                    done.count_down();
                });
            }
        });
    }
    for (auto& t : posters) t.join();
    done.wait();
    EXPECT_EQ(ran_on.size(), 1U);
    EXPECT_EQ(names, std::set<std::string>{CaptureRuntime::kThreadName});
    EXPECT_EQ(ran_on.count(std::this_thread::get_id()), 0U);
}

// The end of a capture may drop the last owner on the runtime's own thread: that must neither
// wait for itself nor free what the thread still runs on.
TEST(CaptureRuntime, TheLastOwnerLettingGoOnItsOwnThreadEndsItWithoutWaitingForItself) {
    auto runtime = std::make_shared<CaptureRuntime>();
    std::promise<void> released;
    auto released_future = released.get_future();
    auto executor = runtime->executor();
    net::post(executor, [owner = std::move(runtime), &released]() mutable {
        owner.reset();
        released.set_value();
    });
    EXPECT_EQ(released_future.wait_for(30s), std::future_status::ready);
}

// Destroying it from outside waits for the work that runs and leaves no queued work behind: by
// the time the destructor returns, queued work has run or been destroyed, so nothing of a capture
// runs after the program let go of it.
TEST(CaptureRuntime, DestroyingItWaitsForTheRunningWorkAndLeavesNoQueuedWorkBehind) {
    std::atomic<bool> running_finished{false};
    auto queued_alive = std::make_shared<int>(0);
    std::weak_ptr<int> queued_watch = queued_alive;
    std::promise<void> started;
    {
        CaptureRuntime runtime;
        net::post(runtime.executor(), [&] {
            started.set_value();
            // Makes it likely that the destructor starts while this runs; the test holds either way.
            std::this_thread::sleep_for(100ms);
            running_finished = true;
        });
        net::post(runtime.executor(), [keep = std::move(queued_alive)] {});
        ASSERT_EQ(started.get_future().wait_for(30s), std::future_status::ready);
    }
    EXPECT_TRUE(running_finished.load());
    EXPECT_TRUE(queued_watch.expired());
}

// With audio scheduling asked for, the thread reports what it got once it runs, and runs with it;
// without, it keeps the nice value of the thread that started it.
TEST(CaptureRuntime, TheThreadAsksForAudioSchedulingWhenToldToAndReportsWhatItGot) {
    const auto nice_of_this_thread = [] { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())); };
    const int starter = nice_of_this_thread();

    CaptureRuntime plain;
    std::promise<int> plain_nice;
    net::post(plain.executor(), [&] { plain_nice.set_value(nice_of_this_thread()); });
    EXPECT_EQ(plain_nice.get_future().get(), starter);
    EXPECT_FALSE(plain.priority().has_value());

    CaptureRuntime audio(true);
    std::promise<int> audio_nice;
    net::post(audio.executor(), [&] { audio_nice.set_value(nice_of_this_thread()); });
    const int nice = audio_nice.get_future().get();
    ASSERT_TRUE(audio.priority().has_value());
    if (*audio.priority() == ThreadPriority::Raised) {
        EXPECT_LT(nice, starter);
    } else {
        EXPECT_EQ(nice, starter);
    }
}

}  // namespace
}  // namespace corvane::audio

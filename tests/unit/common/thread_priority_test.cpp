#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "common/thread_priority.hpp"

namespace corvane {
namespace {

struct Scheduling {
    int policy = -1;
    int priority = -1;
    int nice = 0;
};

Scheduling scheduling_of_this_thread() {
    Scheduling s;
    sched_param param{};
    pthread_getschedparam(pthread_self(), &s.policy, &param);
    s.priority = param.sched_priority;
    s.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return s;
}

// What the call reports is what the thread then runs with, whatever the process may have; and it
// is the calling thread alone that changes, not the thread that started it (nor the threads it
// starts later, which begin from their parent's value: checked from the main thread here).
TEST(ThreadPriority, TheThreadRunsWithWhatTheCallReportsAndNoOtherThreadChanges) {
    const Scheduling main_before = scheduling_of_this_thread();
    Scheduling before;
    Scheduling after;
    ThreadPriority got = ThreadPriority::Unchanged;
    std::thread([&] {
        before = scheduling_of_this_thread();
        got = raise_audio_thread_priority();
        after = scheduling_of_this_thread();
    }).join();

    EXPECT_EQ(after.policy, before.policy);
    EXPECT_EQ(after.priority, before.priority);
    switch (got) {
        case ThreadPriority::Raised:
            EXPECT_LT(after.nice, before.nice);
            EXPECT_GE(after.nice, kAudioNice);
            break;
        case ThreadPriority::Unchanged:
            EXPECT_EQ(after.nice, before.nice);
            break;
    }
    const Scheduling main_after = scheduling_of_this_thread();
    EXPECT_EQ(main_after.policy, main_before.policy);
    EXPECT_EQ(main_after.priority, main_before.priority);
    EXPECT_EQ(main_after.nice, main_before.nice);
    EXPECT_FALSE(thread_priority_name(got).empty());
}

// Any thread may shorten its own slice, privileged or not; it is again the calling thread alone.
TEST(ThreadPriority, TheThreadAsksForAShortTimeSliceWhereTheKernelKeepsOne) {
    const auto main_before = thread_time_slice_ns();
    if (!main_before) GTEST_SKIP() << "this kernel keeps no time slice per thread";
    std::optional<std::uint64_t> before;
    std::optional<std::uint64_t> after;
    std::thread([&] {
        before = thread_time_slice_ns();
        (void)raise_audio_thread_priority();
        after = thread_time_slice_ns();
    }).join();

    ASSERT_TRUE(before && after);
    EXPECT_NE(*before, kAudioSliceNs);
    EXPECT_EQ(*after, kAudioSliceNs);
    EXPECT_EQ(thread_time_slice_ns(), main_before);
}

}  // namespace
}  // namespace corvane

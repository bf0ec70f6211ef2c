#include "common/thread_priority.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvane {
namespace {

// The kernel's scheduling attributes (its headers do not mix with the C library's sched.h).
struct KernelSchedAttr {
    std::uint32_t size;
    std::uint32_t sched_policy;
    std::uint64_t sched_flags;
    std::int32_t sched_nice;
    std::uint32_t sched_priority;
    std::uint64_t sched_runtime;  // for ordinary threads: the time slice
    std::uint64_t sched_deadline;
    std::uint64_t sched_period;
    std::uint32_t sched_util_min;
    std::uint32_t sched_util_max;
};
constexpr std::uint64_t kResetOnFork = 0x01;

// glibc has no wrappers for these two.
bool get_attributes(KernelSchedAttr& attr) {
    attr = KernelSchedAttr{};
    return ::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) == 0;
}

// Keeps the policy and nice value the thread has: only the slice changes.
void request_audio_time_slice() {
    KernelSchedAttr attr{};
    if (!get_attributes(attr) || attr.sched_policy != SCHED_OTHER) return;
    attr.size = sizeof attr;
    attr.sched_flags &= kResetOnFork;
    attr.sched_runtime = kAudioSliceNs;
    (void)::syscall(SYS_sched_setattr, 0, &attr, 0);
}

ThreadPriority lower_nice() {
    // Nice values are per thread on Linux: the thread's own id names it alone.
    const auto tid = static_cast<id_t>(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (errno != 0) return ThreadPriority::Unchanged;
    if (current <= kAudioNice) return ThreadPriority::Unchanged;
    // Without the privilege, RLIMIT_NICE's soft limit L allows values down to 20 - L.
    int lowest = kAudioNice;
    if (::setpriority(PRIO_PROCESS, tid, lowest) != 0) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return ThreadPriority::Unchanged;
        lowest = std::max(kAudioNice, 20 - static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40)));
        if (lowest >= current || ::setpriority(PRIO_PROCESS, tid, lowest) != 0) return ThreadPriority::Unchanged;
    }
    return ThreadPriority::Raised;
}

}  // namespace

ThreadPriority raise_audio_thread_priority() {
    const ThreadPriority got = lower_nice();
    request_audio_time_slice();
    return got;
}

std::optional<std::uint64_t> thread_time_slice_ns() {
    KernelSchedAttr attr{};
    // Kernels without slices per thread report none for ordinary threads.
    if (!get_attributes(attr) || attr.sched_policy != SCHED_OTHER || attr.sched_runtime == 0) return std::nullopt;
    return attr.sched_runtime;
}

std::string_view thread_priority_name(ThreadPriority p) {
    switch (p) {
        case ThreadPriority::Raised: return "raised";
        case ThreadPriority::Unchanged: return "unchanged";
    }
    return "unchanged";
}

}  // namespace corvane

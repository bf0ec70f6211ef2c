#include "common/thread_priority.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace corvane {

ThreadPriority raise_audio_thread_priority() {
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

std::string_view thread_priority_name(ThreadPriority p) {
    switch (p) {
        case ThreadPriority::Raised: return "raised";
        case ThreadPriority::Unchanged: return "unchanged";
    }
    return "unchanged";
}

}  // namespace corvane

#pragma once
// Scheduling for the threads a capture's audio passes through. They wake every few tens of
// milliseconds and work for a fraction of that: on a busy machine the ordinary scheduler lets
// them wait behind whatever else runs, and a frame leaves late. A lower nice value gives them a
// larger share and earlier wake-ups against ordinary work.
//
// Real-time round robin was measured too: it keeps frames even steadier under load, but on the
// virtual machines this runs on it cost the whole program 10 to 25 % more CPU during a capture
// (real-time wake-ups move between processors), more than the steadier sends are worth to a
// program that runs through every meeting of the day.
//
// The nice value needs a privilege or a nice limit that most desktop sessions do not grant. What
// any thread may ask for is a short time slice: kernels that keep one per thread (Linux 6.12 and
// later) then let it preempt ordinary work as soon as it wakes, instead of at the next tick, which
// is where a loaded machine put the late frames. Older kernels ignore the request.

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

enum class ThreadPriority {
    Raised,     // ordinary scheduling at a lower nice value (at most down to kAudioNice)
    Unchanged,  // the nice limit allows nothing lower than the thread has
};

inline constexpr int kAudioNice = -10;
// Longer than the audio threads' usual piece of work between waits, far shorter than the
// scheduler's own default (a few ms).
inline constexpr std::uint64_t kAudioSliceNs = 300'000;

// For the calling thread alone: the lowest nice value down to kAudioNice that the process may
// take (a privileged process, or the nice limit), and the time slice kAudioSliceNs. Never fails:
// it reports the nice value it got (the slice: thread_time_slice_ns).
ThreadPriority raise_audio_thread_priority();

// The calling thread's time slice as the scheduler keeps it; nothing on kernels without one.
[[nodiscard]] std::optional<std::uint64_t> thread_time_slice_ns();

[[nodiscard]] std::string_view thread_priority_name(ThreadPriority p);

}  // namespace corvane

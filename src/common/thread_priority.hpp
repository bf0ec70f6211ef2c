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

#include <string_view>

namespace corvane {

enum class ThreadPriority {
    Raised,     // ordinary scheduling at a lower nice value (at most down to kAudioNice)
    Unchanged,  // the nice limit allows nothing lower than the thread has
};

inline constexpr int kAudioNice = -10;

// For the calling thread alone: the lowest nice value down to kAudioNice that the process may
// take (a privileged process, or the nice limit). Never fails: it reports what it got.
ThreadPriority raise_audio_thread_priority();

[[nodiscard]] std::string_view thread_priority_name(ThreadPriority p);

}  // namespace corvane

#pragma once
// The meeting-detection commands, over the detector the program manages.

#include "shell/app.hpp"
#include "shell/invocation.hpp"

namespace corvane::lib {

[[nodiscard]] shell::Reply start_meeting_detection(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply stop_meeting_detection(const shell::Invocation&, shell::App&);
[[nodiscard]] shell::Reply get_active_meeting_apps(const shell::Invocation&, shell::App&);

}  // namespace corvane::lib

#pragma once

#include <string_view>

namespace corvane::shell {

// What the event loop reports to the program's run-event callback.
enum class RunEvent {
    Ready,
    ExitRequested,  // the request that precedes the exit; the program may not cancel it
    Exit,
    WindowEvent,
    WebviewEvent,
    MenuEvent,
    TrayEvent,
    Resumed,
    MainEventsCleared,
};

[[nodiscard]] std::string_view run_event_name(RunEvent e);

}  // namespace corvane::shell

#pragma once
// What shows tray icons on this desktop: a status-notifier host on the session bus (the
// indicator's own way), or an X11 system tray (the way the indicator falls back to).

namespace corvane::platform::linux_desktop {

// The session bus's status-notifier watcher is there and says a host has registered with it.
// False without a session bus; waits at most a second for the watcher's answer.
[[nodiscard]] bool status_notifier_host_registered();

// Some client owns the X11 system-tray selection ("_NET_SYSTEM_TRAY_S<screen>") of the default
// screen of $DISPLAY. Uses a connection of its own, so any thread may ask.
[[nodiscard]] bool x11_tray_owned();

}  // namespace corvane::platform::linux_desktop

#pragma once
// The stand-in daemon's test controls (dev/daemon/src/control.ts) from a test: the port it
// printed, and one control's answer.

#include <string>

#include "common/json.hpp"
#include "stand_in.hpp"

namespace corvane::e2e {

// The control port the stand-in printed ("control on 127.0.0.1:PORT"); 0 when it printed none.
[[nodiscard]] int daemon_control_port(testing::StandIn& daemon);

// POST /<name> with `body`; the answer, or {"error": ...} when the request failed.
[[nodiscard]] Json daemon_control(int port, const std::string& name, const Json& body);

}  // namespace corvane::e2e

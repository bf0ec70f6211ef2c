#include "lib/start_daemon_at_setup.hpp"

namespace corvane::lib {

void start_daemon_at_setup(shell::App&) {
    // The daemon manager fills this in with its spawn call; until it lands, no daemon is started.
}

}  // namespace corvane::lib

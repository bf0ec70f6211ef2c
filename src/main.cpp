// Process entry of the Corvane desktop program.
//
//   corvane-hud              the program with its windows
//   corvane-hud --headless   the same program without windows, driven through standard input
//                            and output (one JSON line per invocation, reply and event)

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "lib/app_main.hpp"
#include "shell/headless_host.hpp"

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    }
    if (!headless) {
        std::fprintf(stderr, "corvane-hud: this build has no window shell yet; run it with --headless\n");
        return 2;
    }
    corvane::lib::app_main(corvane::lib::default_startup(
        []() -> corvane::Result<std::unique_ptr<corvane::shell::Host>> {
            return std::make_unique<corvane::shell::HeadlessHost>(STDIN_FILENO, STDOUT_FILENO);
        }));
}

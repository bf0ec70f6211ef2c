// The text of "daemon-runtime.env", shipped beside the daemon and edited by hand, whose entries
// become the daemon's environment.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/daemon_spawner/daemon_env.hpp"

namespace ds = corvane::plugins::daemon_spawner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto env = ds::parse_runtime_env(text);
    std::string again;
    for (const auto& [name, value] : env) {
        // Each entry becomes one NAME=value string of the daemon's environment: a name holding
        // "=" would move the split, and a line break would mean a second line was read into it.
        if (name.empty() || name.find_first_of("=\n") != std::string::npos) std::abort();
        if (value.find('\n') != std::string::npos) std::abort();
        // Written back in the one form the reader never reinterprets, every entry reads the same.
        again += "export " + name + "=\"" + value + "\"\n";
    }
    if (ds::parse_runtime_env(again) != env) std::abort();
    return 0;
}

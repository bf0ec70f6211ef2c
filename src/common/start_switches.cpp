#include "common/start_switches.hpp"

#include <cstdlib>
#include <mutex>

namespace corvane::start_switches {
namespace {

std::mutex g_mu;
std::vector<std::string>& g_names() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

bool set(const char* name, const char* value) {
    if (std::getenv(name) != nullptr || ::setenv(name, value, 0) != 0) return false;
    std::lock_guard lock(g_mu);
    g_names().emplace_back(name);
    return true;
}

std::vector<std::string> names() {
    std::lock_guard lock(g_mu);
    return g_names();
}

std::vector<std::string> without(std::vector<std::string> environment) {
    const auto own = names();
    std::erase_if(environment, [&own](const std::string& entry) {
        const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
        for (const auto& n : own) {
            if (n == name) return true;
        }
        return false;
    });
    return environment;
}

void clear() {
    std::lock_guard lock(g_mu);
    g_names().clear();
}

}  // namespace corvane::start_switches

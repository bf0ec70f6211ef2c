#include "env_scope.hpp"

#include <cstdlib>
#include <ranges>
#include <stdexcept>

namespace corvane::testing {

EnvScope::EnvScope(std::initializer_list<Change> changes) {
    for (const auto& [name, value] : changes) {
        if (value) {
            set(name, *value);
        } else {
            unset(name);
        }
    }
}

EnvScope::~EnvScope() {
    for (const auto& [name, value] : std::views::reverse(saved_)) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

void EnvScope::remember(const std::string& name) {
    for (const auto& change : saved_) {
        if (change.first == name) return;
    }
    const char* before = std::getenv(name.c_str());
    saved_.emplace_back(name, before == nullptr ? std::nullopt : std::optional<std::string>(before));
}

EnvScope& EnvScope::set(const std::string& name, const std::string& value) {
    remember(name);
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) throw std::runtime_error("cannot set " + name);
    return *this;
}

EnvScope& EnvScope::unset(const std::string& name) {
    remember(name);
    if (::unsetenv(name.c_str()) != 0) throw std::runtime_error("cannot unset " + name);
    return *this;
}

}  // namespace corvane::testing

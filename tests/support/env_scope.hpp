#pragma once
// Environment variables changed for one scope: every variable changed through the scope gets back
// the value it had (or its absence) when the scope ends, so a test cannot leak its settings into
// the next one, also when it fails half-way.

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::testing {

class EnvScope {
public:
    using Change = std::pair<std::string, std::optional<std::string>>;  // no value: remove it

    EnvScope() = default;
    EnvScope(std::initializer_list<Change> changes);
    ~EnvScope();
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

    EnvScope& set(const std::string& name, const std::string& value);
    EnvScope& unset(const std::string& name);

private:
    void remember(const std::string& name);
    std::vector<Change> saved_;  // the first value seen for each name, in order of first change
};

}  // namespace corvane::testing

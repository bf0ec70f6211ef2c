#pragma once
// The running processes, each with its executable's base name.

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.hpp"

namespace corvane::platform {

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string name;  // the executable's base name, as the system spells it
    friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

class ProcessSnapshot {
public:
    virtual ~ProcessSnapshot() = default;
    // Every process that could be looked at, in ascending process id.
    [[nodiscard]] virtual Result<std::vector<ProcessEntry>> snapshot() = 0;
};

}  // namespace corvane::platform

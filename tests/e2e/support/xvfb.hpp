#pragma once
// A virtual X display of the test's own, so that end-to-end tests run in parallel and never on a
// developer's desktop.

#include <string>

#include "process.hpp"

namespace corvane::e2e {

class Xvfb {
public:
    // Starts Xvfb on a free display with one 1280 x 800 screen; throws when it does not come up.
    Xvfb();
    [[nodiscard]] const std::string& display() const { return display_; }  // ":N"

private:
    testing::Child server_;
    std::string display_;
};

}  // namespace corvane::e2e

#pragma once
// Counters that stick at their maximum instead of wrapping: a capture left running for years
// must not report a tiny total.

#include <concepts>
#include <limits>

namespace corvane {

template <std::unsigned_integral T>
[[nodiscard]] constexpr T saturating_add(T a, T b) {
    return a > std::numeric_limits<T>::max() - b ? std::numeric_limits<T>::max() : static_cast<T>(a + b);
}

}  // namespace corvane

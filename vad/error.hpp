#pragma once
// What the voice-activity detector can refuse.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

namespace corvane::vad {

struct UnsupportedSampleRate {
    std::uint32_t rate;
    friend bool operator==(const UnsupportedSampleRate&, const UnsupportedSampleRate&) = default;
};

struct InvalidFrameLength {
    std::size_t expected;
    std::size_t got;
    friend bool operator==(const InvalidFrameLength&, const InvalidFrameLength&) = default;
};

class VadError {
public:
    using Kind = std::variant<UnsupportedSampleRate, InvalidFrameLength>;

    VadError(UnsupportedSampleRate e) : kind_(e) {}  // NOLINT: implicit on purpose
    VadError(InvalidFrameLength e) : kind_(e) {}     // NOLINT: implicit on purpose

    [[nodiscard]] const Kind& kind() const { return kind_; }
    [[nodiscard]] std::string message() const;

    friend bool operator==(const VadError&, const VadError&) = default;

private:
    Kind kind_;
};

}  // namespace corvane::vad

template <>
struct fmt::formatter<corvane::vad::VadError> : fmt::formatter<std::string_view> {
    template <class Ctx>
    auto format(const corvane::vad::VadError& e, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", e.message());
    }
};

#include "vad/error.hpp"

namespace corvane::vad {

namespace {
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
}  // namespace

std::string VadError::message() const {
    return std::visit(
        Overloaded{
            [](const UnsupportedSampleRate& e) {
                return fmt::format("unsupported sample rate: {} Hz. Only 8000 and 16000 Hz are supported.", e.rate);
            },
            [](const InvalidFrameLength& e) {
                return fmt::format("invalid frame length: expected {} samples, got {}", e.expected, e.got);
            },
        },
        kind_);
}

}  // namespace corvane::vad

#pragma once
// One visitor from several lambdas, for std::visit over a variant.

namespace corvane {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17, used by the fuzz build).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace corvane

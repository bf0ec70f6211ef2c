#pragma once
// An error value with a chain of context messages, outermost first.
//
// Formatting: "{}" shows the outermost message, "{:#}" the whole chain joined by ": ".

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace corvane {

class Error {
public:
    explicit Error(std::string message) { chain_.push_back(std::move(message)); }

    // A new error whose outermost message is `message`, with this one as its cause.
    [[nodiscard]] Error context(std::string message) const&;
    [[nodiscard]] Error context(std::string message) &&;

    [[nodiscard]] const std::string& message() const { return chain_.front(); }
    [[nodiscard]] const std::vector<std::string>& chain() const { return chain_; }
    [[nodiscard]] std::string full() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::vector<std::string> chain_;  // never empty
};

template <class T>
using Result = std::expected<T, Error>;

[[nodiscard]] inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error(std::move(message)));
}

template <class... Args>
[[nodiscard]] std::unexpected<Error> fail(fmt::format_string<Args...> f, Args&&... args) {
    return std::unexpected(Error(fmt::format(f, std::forward<Args>(args)...)));
}

// Adds a context message to the error of a failed result; a success passes through.
template <class T>
[[nodiscard]] Result<T> with_context(Result<T> r, std::string message) {
    if (r) return r;
    return std::unexpected(std::move(r).error().context(std::move(message)));
}

}  // namespace corvane

template <>
struct fmt::formatter<corvane::Error> {
    bool alternate = false;

    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto it = ctx.begin();
        if (it != ctx.end() && *it == '#') {
            alternate = true;
            ++it;
        }
        if (it != ctx.end() && *it != '}') throw fmt::format_error("invalid format for corvane::Error");
        return it;
    }

    template <class Ctx>
    auto format(const corvane::Error& e, Ctx& ctx) const {
        if (alternate) return fmt::format_to(ctx.out(), "{}", e.full());
        return fmt::format_to(ctx.out(), "{}", e.message());
    }
};

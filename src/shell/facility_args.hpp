#pragma once
// Reading a facility call's arguments, with the same rejection texts as the program's commands.

#include <expected>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "common/decode.hpp"
#include "shell/invocation.hpp"

namespace corvane::shell {

template <class T>
[[nodiscard]] std::expected<T, Json> facility_arg(const Invocation& inv, std::string_view key) {
    const Json* value = nullptr;
    if (inv.args.is_object()) {
        if (auto it = inv.args.find(std::string(key)); it != inv.args.end() && !it->is_null()) value = &*it;
    }
    if (value == nullptr) {
        if constexpr (json::detail::is_optional<T>) {
            return T{};
        } else {
            return std::unexpected(Json(fmt::format("command {} missing required key {}", inv.cmd, key)));
        }
    }
    auto decoded = json::decode<T>(*value);
    if (!decoded) {
        return std::unexpected(Json(fmt::format("invalid args `{}` for command `{}`: {}", key, inv.cmd, decoded.error())));
    }
    return std::move(*decoded);
}

// Rejects the call with the argument's error and returns from the enclosing handler.
#define CORVANE_FACILITY_ARG(var, type, inv, key)               \
    auto var##_arg = ::corvane::shell::facility_arg<type>(inv, key); \
    if (!var##_arg) {                                           \
        (inv).reject(std::move(var##_arg).error());             \
        return true;                                            \
    }                                                           \
    auto& var = *var##_arg

}  // namespace corvane::shell

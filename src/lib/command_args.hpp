#pragma once
// Reading a command's arguments from the invocation's argument object, with the shell's texts:
//   command {} missing required key {}
//   invalid args `{}` for command `{}`: {}

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "common/decode.hpp"
#include "shell/invocation.hpp"

namespace corvane::lib {

[[nodiscard]] std::string missing_key_text(std::string_view command, std::string_view key);
[[nodiscard]] std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view why);

// The argument `key` decoded as T; the error is the rejection value (a JSON string).
template <class T>
[[nodiscard]] std::expected<T, Json> arg(const shell::Invocation& inv, std::string_view key) {
    const Json* value = nullptr;
    if (inv.args.is_object()) {
        if (auto it = inv.args.find(std::string(key)); it != inv.args.end()) value = &*it;
    }
    if (value == nullptr) {
        if constexpr (json::detail::is_optional<T>) {
            return T{};
        } else {
            return std::unexpected(Json(missing_key_text(inv.cmd, key)));
        }
    }
    auto decoded = json::decode<T>(*value);
    if (!decoded) return std::unexpected(Json(invalid_args_text(key, inv.cmd, decoded.error())));
    return std::move(*decoded);
}

}  // namespace corvane::lib

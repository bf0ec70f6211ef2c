#pragma once
// Strict decoding of JSON values into typed records.
//
// Messages follow the usual reader wording, without positions:
//   invalid type: integer `5`, expected a string
//   invalid value: integer `-1`, expected u32
//   invalid length 2, expected struct CaptureConfig with 14 elements
//   missing field `server_url`
//   duplicate field `language`

#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "common/json.hpp"

namespace corvane::json {

template <class T>
using Decoded = std::expected<T, std::string>;

// How a value shows in a message: "integer `5`", "string \"a\"", "map", ...
[[nodiscard]] std::string describe(const Json& value);

[[nodiscard]] std::string invalid_type(const Json& got, std::string_view expected);
[[nodiscard]] std::string invalid_value(const Json& got, std::string_view expected);
[[nodiscard]] std::string invalid_length(std::size_t length, std::string_view expected);
[[nodiscard]] std::string missing_field(std::string_view name);
[[nodiscard]] std::string duplicate_field(std::string_view name);

template <class T>
struct Decode;

template <class T>
[[nodiscard]] Decoded<T> decode(const Json& value) {
    return Decode<T>::from(value);
}

template <>
struct Decode<Json> {
    static Decoded<Json> from(const Json& v) { return v; }
};

template <>
struct Decode<std::string> {
    static Decoded<std::string> from(const Json& v) {
        if (!v.is_string()) return std::unexpected(invalid_type(v, "a string"));
        return v.get<std::string>();
    }
};

template <>
struct Decode<bool> {
    static Decoded<bool> from(const Json& v) {
        if (!v.is_boolean()) return std::unexpected(invalid_type(v, "a boolean"));
        return v.get<bool>();
    }
};

namespace detail {
template <class T>
constexpr std::string_view int_name() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "i8";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "i16";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else return "i64";
}
template <class T>
constexpr bool is_optional = false;
template <class T>
constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Decode<T> {
    static Decoded<T> from(const Json& v) {
        constexpr auto name = detail::int_name<T>();
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return std::unexpected(invalid_value(v, name));
            return static_cast<T>(u);
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0 || static_cast<std::uint64_t>(i) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                    return std::unexpected(invalid_value(v, name));
                return static_cast<T>(i);
            } else {
                if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max())
                    return std::unexpected(invalid_value(v, name));
                return static_cast<T>(i);
            }
        }
        return std::unexpected(invalid_type(v, name));
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct Decode<T> {
    static Decoded<T> from(const Json& v) {
        if (!v.is_number()) return std::unexpected(invalid_type(v, std::is_same_v<T, float> ? "f32" : "f64"));
        return static_cast<T>(v.get<double>());
    }
};

template <class T>
struct Decode<std::optional<T>> {
    static Decoded<std::optional<T>> from(const Json& v) {
        if (v.is_null()) return std::optional<T>{};
        auto inner = Decode<T>::from(v);
        if (!inner) return std::unexpected(std::move(inner).error());
        return std::optional<T>(std::move(*inner));
    }
};

template <class T>
struct Decode<std::vector<T>> {
    static Decoded<std::vector<T>> from(const Json& v) {
        if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v) {
            auto d = Decode<T>::from(e);
            if (!d) return std::unexpected(std::move(d).error());
            out.push_back(std::move(*d));
        }
        return out;
    }
};

// A record read from a JSON object (members by key, unknown keys ignored, a key given twice
// refused) or from a JSON array (members by position).
template <class S>
class StructReader {
public:
    // `min_positions`: how many leading positions an array must hold; later ones take defaults.
    StructReader(std::string name, std::size_t min_positions) : name_(std::move(name)), min_positions_(min_positions) {}

    // A member that must be present (an absent optional member is left at its default).
    template <class T>
    StructReader& required(std::string key, T S::*member) {
        return add(std::move(key), member, true);
    }
    // A member that takes the record's default when absent.
    template <class T>
    StructReader& optional(std::string key, T S::*member) {
        return add(std::move(key), member, false);
    }

    [[nodiscard]] Decoded<S> read(const Json& v) const {
        if (v.is_object()) return read_object(v);
        if (v.is_array()) return read_array(v);
        return std::unexpected(invalid_type(v, "struct " + name_));
    }

private:
    struct Field {
        std::string key;
        bool required;
        std::function<std::optional<std::string>(S&, const Json&)> set;
    };

    template <class T>
    StructReader& add(std::string key, T S::*member, bool required) {
        fields_.push_back(Field{std::move(key), required && !detail::is_optional<T>, [member](S& s, const Json& j) {
                                    auto d = Decode<T>::from(j);
                                    if (!d) return std::optional<std::string>(std::move(d).error());
                                    s.*member = std::move(*d);
                                    return std::optional<std::string>();
                                }});
        return *this;
    }

    Decoded<S> read_object(const Json& v) const {
        S out{};
        std::vector<bool> seen(fields_.size(), false);
        for (const auto& [key, value] : v.items()) {
            for (std::size_t i = 0; i < fields_.size(); ++i) {
                if (fields_[i].key != key) continue;
                if (seen[i]) return std::unexpected(duplicate_field(key));
                seen[i] = true;
                if (auto err = fields_[i].set(out, value)) return std::unexpected(std::move(*err));
                break;
            }
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            if (fields_[i].required && !seen[i]) return std::unexpected(missing_field(fields_[i].key));
        }
        return out;
    }

    Decoded<S> read_array(const Json& v) const {
        const std::string expected = fmt::format("struct {} with {} elements", name_, fields_.size());
        if (v.size() < min_positions_) return std::unexpected(invalid_length(v.size(), expected));
        if (v.size() > fields_.size()) return std::unexpected(invalid_length(v.size(), "fewer elements in array"));
        S out{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (auto err = fields_[i].set(out, v[i])) return std::unexpected(std::move(*err));
        }
        return out;
    }

    std::string name_;
    std::size_t min_positions_;
    std::vector<Field> fields_;
};

}  // namespace corvane::json

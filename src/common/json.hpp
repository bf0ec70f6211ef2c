#pragma once
// JSON values as the program reads them from its peers.
//
// `parse_json` keeps every member of an object in document order, duplicates included, so that
// strict decoders can refuse a key given twice (the usual DOM parsers silently keep one).

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/error.hpp"

namespace corvane {

using Json = nlohmann::ordered_json;

// Arrays and objects may nest this deep and no deeper. Copying, printing and comparing a value
// recurse once per level, so text from a peer must not choose the depth; no real message comes
// near this.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Fails with "recursion limit exceeded" past `kMaxJsonDepth`.
[[nodiscard]] Result<Json> parse_json(std::string_view text);

// Compact text of a value (no white space), the form every event payload and reply takes.
[[nodiscard]] std::string to_compact(const Json& value);

}  // namespace corvane

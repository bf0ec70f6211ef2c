#pragma once
// The error the program's commands return to the page.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace corvane::lib {

enum class CommandErrorKind : std::uint8_t {
    Ipc = 0,
    Io = 1,
    MenuBar = 2,
    MeetingDetection = 3,
    Ocr = 4,
    PermissionDenied = 5,
    ScreenProtection = 6,
    UnsupportedPlatform = 7,
    Validation = 8,
    Unknown = 9,
};

[[nodiscard]] std::string_view kind_text(CommandErrorKind kind);  // "ipc", "io", "menuBar", ...

struct CommandError {
    std::string message;
    CommandErrorKind kind = CommandErrorKind::Unknown;
    friend bool operator==(const CommandError&, const CommandError&) = default;
};

// {"kind":"...","message":"..."}: the value the page's promise is rejected with.
[[nodiscard]] Json serialize_command_error(const CommandError& error);

}  // namespace corvane::lib

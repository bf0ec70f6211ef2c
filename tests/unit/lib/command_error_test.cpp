#include <gtest/gtest.h>

#include "lib/command_error.hpp"

namespace corvane::lib {
namespace {

TEST(CommandError, SerialisesKindThenMessage) {
    struct Case {
        CommandErrorKind kind;
        const char* text;
    };
    const Case cases[] = {
        {CommandErrorKind::Ipc, "ipc"},
        {CommandErrorKind::Io, "io"},
        {CommandErrorKind::MenuBar, "menuBar"},
        {CommandErrorKind::MeetingDetection, "meetingDetection"},
        {CommandErrorKind::Ocr, "ocr"},
        {CommandErrorKind::PermissionDenied, "permissionDenied"},
        {CommandErrorKind::ScreenProtection, "screenProtection"},
        {CommandErrorKind::UnsupportedPlatform, "unsupportedPlatform"},
        {CommandErrorKind::Validation, "validation"},
        {CommandErrorKind::Unknown, "unknown"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(cases[i].kind), i);
        const auto json = serialize_command_error({"it \"broke\"", cases[i].kind});
        EXPECT_EQ(to_compact(json), fmt::format(R"({{"kind":"{}","message":"it \"broke\""}})", cases[i].text));
    }
}

}  // namespace
}  // namespace corvane::lib

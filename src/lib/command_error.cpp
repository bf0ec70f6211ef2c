#include "lib/command_error.hpp"

namespace corvane::lib {

std::string_view kind_text(CommandErrorKind kind) {
    switch (kind) {
        case CommandErrorKind::Ipc: return "ipc";
        case CommandErrorKind::Io: return "io";
        case CommandErrorKind::MenuBar: return "menuBar";
        case CommandErrorKind::MeetingDetection: return "meetingDetection";
        case CommandErrorKind::Ocr: return "ocr";
        case CommandErrorKind::PermissionDenied: return "permissionDenied";
        case CommandErrorKind::ScreenProtection: return "screenProtection";
        case CommandErrorKind::UnsupportedPlatform: return "unsupportedPlatform";
        case CommandErrorKind::Validation: return "validation";
        case CommandErrorKind::Unknown: return "unknown";
    }
    return "unknown";
}

Json serialize_command_error(const CommandError& error) {
    Json out = Json::object();
    out["kind"] = kind_text(error.kind);
    out["message"] = error.message;
    return out;
}

}  // namespace corvane::lib

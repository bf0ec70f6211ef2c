#include "shell/facilities/os_facility.hpp"

#include <sys/utsname.h>

#include "common/text.hpp"

namespace corvane::shell::facilities {

std::optional<std::string> bcp47_from_posix_locale(std::string_view locale) {
    auto cut = locale.find_first_of(".@");
    std::string base(locale.substr(0, cut));
    if (base.empty() || base == "C" || base == "POSIX") return std::nullopt;
    for (auto& c : base) {
        if (c == '_') c = '-';
    }
    return base;
}

std::optional<std::string> current_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value;
        if (text::env_utf8(name, value) && !value.empty()) return bcp47_from_posix_locale(value);
    }
    return std::nullopt;
}

bool OsFacility::handle(std::string_view op, Invocation& inv, App&) {
    utsname uts{};
    ::uname(&uts);
    if (op == "arch") {
        inv.resolve(Json(std::string(uts.machine)));
    } else if (op == "exe_extension") {
        inv.resolve(Json(""));
    } else if (op == "family") {
        inv.resolve(Json("unix"));
    } else if (op == "locale") {
        auto l = current_locale();
        inv.resolve(l ? Json(*l) : Json(nullptr));
    } else if (op == "os_type" || op == "platform") {
        inv.resolve(Json("linux"));
    } else if (op == "version") {
        inv.resolve(Json(std::string(uts.release)));
    } else {
        return false;
    }
    return true;
}

}  // namespace corvane::shell::facilities

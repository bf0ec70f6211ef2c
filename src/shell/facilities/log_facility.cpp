#include "shell/facilities/log_facility.hpp"

#include <array>
#include <utility>

#include "common/log.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace {


constexpr std::array<std::pair<std::string_view, log::Level>, 5> kLevels{{
    {"error", log::Level::Error},
    {"warn", log::Level::Warn},
    {"info", log::Level::Info},
    {"debug", log::Level::Debug},
    {"trace", log::Level::Trace},
}};

}  // namespace

bool LogFacility::handle(std::string_view operation, Invocation& inv, App&) {
    if (operation != "log") return false;
    CORVANE_FACILITY_ARG(level, std::string, inv, "level");
    CORVANE_FACILITY_ARG(message, std::string, inv, "message");
    for (const auto& [name, value] : kLevels) {
        if (name != level) continue;
        log::write(value, log::kWebviewTarget, message);
        inv.resolve(Json(nullptr));
        return true;
    }
    inv.reject(Json(fmt::format("unknown log level `{}`: expected error, warn, info, debug or trace", level)));
    return true;
}

}  // namespace corvane::shell::facilities

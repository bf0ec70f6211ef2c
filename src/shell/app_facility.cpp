#include "shell/app_facility.hpp"

#include "shell/app.hpp"

namespace corvane::shell {

bool AppFacility::handle(std::string_view op, Invocation& inv, App& app) {
    const auto* config = app.context().config;
    if (op != "name" && op != "version" && op != "identifier") return false;
    // Tests build applications without a configuration; the page must still get an answer.
    if (config == nullptr) {
        inv.reject(Json("the application has no configuration"));
        return true;
    }
    if (op == "name") {
        inv.resolve(Json(config->product_name));
    } else if (op == "version") {
        inv.resolve(Json(config->version));
    } else {
        inv.resolve(Json(config->identifier));
    }
    return true;
}

}  // namespace corvane::shell

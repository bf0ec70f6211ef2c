#pragma once
// The page's own logging call: "plugin:log|log" {"level": "error"|"warn"|"info"|"debug"|"trace",
// "message": text}. Records go to the program log under the target "webview", so the same levels
// apply to them as to "hud:log".

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

class LogFacility final : public Facility {
public:
    [[nodiscard]] std::string_view name() const override { return "log"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
};

}  // namespace corvane::shell::facilities

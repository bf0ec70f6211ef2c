#pragma once
// The window operations a page may call on its own window (or another, by label). The grants
// decide per window group which operations are answered.

#include "shell/facility.hpp"

namespace corvane::shell::gtk {

class GtkHost;

class WindowFacility final : public Facility {
public:
    explicit WindowFacility(GtkHost& host) : host_(host) {}
    [[nodiscard]] std::string_view name() const override { return "window"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;

private:
    GtkHost& host_;
};

}  // namespace corvane::shell::gtk

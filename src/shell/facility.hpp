#pragma once
// A shell facility (single instance, opener, file system, ...): set up when the application is
// built, and answering the page calls addressed to it as "plugin:<name>|<operation>".

#include <string_view>

#include "common/error.hpp"
#include "shell/invocation.hpp"
#include "shell/run_event.hpp"

namespace corvane::shell {

class App;

class Facility {
public:
    virtual ~Facility() = default;
    [[nodiscard]] virtual std::string_view name() const = 0;
    // Called once while the application is built, in registration order; an error fails the build.
    virtual Result<void> init(App& app) = 0;
    // Answers one call that the grants already allowed. Returns false for an unknown operation.
    virtual bool handle(std::string_view operation, Invocation& invocation, App& app) = 0;
    // Every run event, before the program's own callback (main thread).
    virtual void on_run_event(App& app, RunEvent event) {
        (void)app;
        (void)event;
    }
};

}  // namespace corvane::shell

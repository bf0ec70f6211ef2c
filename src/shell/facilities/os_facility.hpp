#pragma once
// Facts about the operating system, for the page.

#include <optional>
#include <string>

#include "shell/facility.hpp"

namespace corvane::shell::facilities {

// "en_US.UTF-8" -> "en-US"; "C", "POSIX" and empty -> none.
[[nodiscard]] std::optional<std::string> bcp47_from_posix_locale(std::string_view locale);
// From LC_ALL, LC_MESSAGES, LANG, the first that is set.
[[nodiscard]] std::optional<std::string> current_locale();

class OsFacility final : public Facility {
public:
    [[nodiscard]] std::string_view name() const override { return "os"; }
    Result<void> init(App&) override { return {}; }
    bool handle(std::string_view operation, Invocation& invocation, App& app) override;
};

}  // namespace corvane::shell::facilities

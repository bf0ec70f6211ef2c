#include "lib/second_instance.hpp"

#include <algorithm>

#include "lib/events.hpp"

namespace corvane::lib {
namespace {
constexpr std::string_view kScheme = "corvane://";
}

bool is_deep_link(std::string_view arg) { return arg.starts_with(kScheme); }

std::optional<std::string> first_deep_link(const std::vector<std::string>& args) {
    auto it = std::find_if(args.begin(), args.end(), [](const std::string& a) { return is_deep_link(a); });
    if (it == args.end()) return std::nullopt;
    return *it;
}

void on_second_instance(shell::App& app, std::vector<std::string> args, std::string) {
    (void)app.host().bring_forward("main");
    if (auto link = first_deep_link(args)) app.emit(events::deep_link_received, Json(*link));
}

}  // namespace corvane::lib

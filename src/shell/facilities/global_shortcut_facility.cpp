#include "shell/facilities/global_shortcut_facility.hpp"

#include "shell/app.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace {

// "shortcuts": [...], or the single "shortcut" older pages send.
std::expected<std::vector<std::string>, Json> shortcuts_of(const Invocation& inv) {
    if (inv.args.is_object() && inv.args.contains("shortcut")) {
        auto one = facility_arg<std::string>(inv, "shortcut");
        if (!one) return std::unexpected(one.error());
        return std::vector<std::string>{*one};
    }
    return facility_arg<std::vector<std::string>>(inv, "shortcuts");
}

}  // namespace

bool GlobalShortcutFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op == "is_registered") {
        CORVANE_FACILITY_ARG(shortcut, std::string, inv, "shortcut");
        inv.resolve(Json(registered_.contains(shortcut)));
        return true;
    }
    if (op != "register" && op != "unregister") return false;
    auto list = shortcuts_of(inv);
    if (!list) {
        inv.reject(std::move(list).error());
        return true;
    }
    if (op == "unregister") {
        for (const auto& s : *list) {
            auto it = registered_.find(s);
            if (it == registered_.end()) continue;
            backend_->ungrab(it->second);
            registered_.erase(it);
        }
        inv.resolve(Json(nullptr));
        return true;
    }
    // All or nothing: a shortcut that fails takes back the ones grabbed before it in this call.
    std::vector<std::string> grabbed;
    for (const auto& s : *list) {
        auto fail_with = [&](const std::string& why) {
            for (const auto& g : grabbed) {
                backend_->ungrab(registered_.at(g));
                registered_.erase(g);
            }
            inv.reject(Json(fmt::format("cannot register shortcut `{}`: {}", s, why)));
        };
        if (registered_.contains(s)) {
            fail_with("already registered");
            return true;
        }
        auto accel = platform::gtk_accelerator(s);
        if (!accel) {
            fail_with(accel.error().full());
            return true;
        }
        auto r = backend_->grab(*accel, [&app, s] {
            app.emit(kShortcutPressedEvent, Json{{"shortcut", s}, {"state", "Pressed"}});
        });
        if (!r) {
            fail_with(r.error().full());
            return true;
        }
        registered_[s] = *accel;
        grabbed.push_back(s);
    }
    inv.resolve(Json(nullptr));
    return true;
}

}  // namespace corvane::shell::facilities

#include "shell/facilities/notification_facility.hpp"

#include <boost/asio/post.hpp>

#include "common/log.hpp"
#include "shell/app.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace {

constexpr std::string_view kTarget = "corvane_hud_lib::shell::notification";

std::expected<platform::Notification, Json> read_notification(const Json& v) {
    if (!v.is_object()) return std::unexpected(Json("a notification must be an object"));
    platform::Notification n;
    auto text = [&v](const char* key, std::string& out) -> bool {
        auto it = v.find(key);
        if (it == v.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("title", n.title) || !text("body", n.body) || !text("icon", n.icon)) {
        return std::unexpected(Json("notification title, body and icon must be texts"));
    }
    if (n.title.empty()) return std::unexpected(Json("a notification needs a title"));
    // The page names no sound files: "default" asks for the desktop's own alert, anything else
    // for silence.
    if (auto it = v.find("sound"); it != v.end() && it->is_string()) n.sound = it->get<std::string>() == "default";
    return n;
}

}  // namespace

void NotificationFacility::send(App& app, Invocation& inv, std::vector<platform::Notification> batch) {
    boost::asio::post(app.runtime(), [notifier = notifier_, mu = mu_, active = active_, batch = std::move(batch),
                                      inv = inv]() mutable {
        Json ids = Json::array();
        for (const auto& n : batch) {
            auto id = notifier->send(n);
            if (!id) {
                log::warn(kTarget, "notification not shown: {:#}", id.error());
                inv.reject(Json(id.error().full()));
                return;
            }
            {
                std::lock_guard lock(*mu);
                active->insert(*id);
            }
            ids.push_back(*id);
        }
        inv.resolve(batch.size() == 1 ? ids[0] : ids);
    });
}

void NotificationFacility::close(App& app, Invocation& inv, std::vector<std::uint32_t> ids) {
    boost::asio::post(app.runtime(), [notifier = notifier_, mu = mu_, active = active_, ids = std::move(ids),
                                      inv = inv]() mutable {
        for (auto id : ids) {
            {
                std::lock_guard lock(*mu);
                if (active->erase(id) == 0) continue;  // not ours, or gone already
            }
            if (auto r = notifier->close(id); !r) log::warn(kTarget, "notification {} not closed: {:#}", id, r.error());
        }
        inv.resolve(Json(nullptr));
    });
}

bool NotificationFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op == "is_permission_granted") {
        inv.resolve(Json(true));
    } else if (op == "permission_state" || op == "request_permission") {
        inv.resolve(Json("granted"));
    } else if (op == "notify" || op == "show") {
        auto n = read_notification(inv.args.is_object() && inv.args.contains("options") ? inv.args["options"] : inv.args);
        if (!n) {
            inv.reject(std::move(n).error());
        } else {
            send(app, inv, {std::move(*n)});
        }
    } else if (op == "batch") {
        CORVANE_FACILITY_ARG(list, std::vector<Json>, inv, "notifications");
        std::vector<platform::Notification> batch;
        for (const auto& item : list) {
            auto n = read_notification(item);
            if (!n) {
                inv.reject(std::move(n).error());
                return true;
            }
            batch.push_back(std::move(*n));
        }
        if (batch.empty()) {
            inv.resolve(Json::array());
        } else {
            send(app, inv, std::move(batch));
        }
    } else if (op == "cancel" || op == "remove_active") {
        CORVANE_FACILITY_ARG(ids, std::vector<std::uint32_t>, inv, "notifications");
        close(app, inv, std::move(ids));
    } else if (op == "get_active") {
        std::lock_guard lock(*mu_);
        inv.resolve(Json(std::vector<std::uint32_t>(active_->begin(), active_->end())));
    } else if (op == "get_pending" || op == "list_channels") {
        // Nothing is scheduled for later, and the desktop has no notification channels.
        inv.resolve(Json::array());
    } else if (op == "create_channel" || op == "delete_channel" || op == "register_action_types" ||
               op == "register_listener" || op == "remove_listener") {
        inv.resolve(Json(nullptr));
    } else {
        return false;
    }
    return true;
}

}  // namespace corvane::shell::facilities

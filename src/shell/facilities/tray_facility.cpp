#include "shell/facilities/tray_facility.hpp"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "shell/app.hpp"
#include "shell/facilities/image_arg.hpp"
#include "shell/facilities/menu_facility.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {

Result<void> TrayFacility::init(App& app) {
    // A menu changed by the page (a text, a check mark) is drawn again in every icon showing it.
    menus_->on_change([this, &app] {
        for (auto& [id, shown] : icons_) {
            if (shown.menu) (void)draw_menu(app, shown);
        }
    });
    return {};
}

Result<void> TrayFacility::draw_menu(App& app, Shown& shown) {
    std::vector<platform::MenuEntry> entries;
    if (shown.menu) {
        auto snapshot = menus_->snapshot(*shown.menu);
        if (!snapshot) return std::unexpected(snapshot.error());
        entries = std::move(*snapshot);
    }
    shown.icon->set_menu(entries, [&app, menus = menus_](const std::string& id) { menu_item_chosen(app, *menus, id); });
    return {};
}

bool TrayFacility::handle(std::string_view op, Invocation& inv, App& app) {
    auto menu_arg = [&inv]() -> std::expected<std::optional<Rid>, Json> {
        return facility_arg<std::optional<Rid>>(inv, "menu");
    };
    if (op == "new") {
        CORVANE_FACILITY_ARG(given, std::optional<std::string>, inv, "id");
        const std::string id = given ? *given : "tray-" + std::to_string(next_id_++);
        if (icons_.contains(id)) {
            inv.reject(Json(fmt::format("tray icon `{}` exists already", id)));
            return true;
        }
        auto image = read_image_or_app_icon(arg_member(inv.args, "icon"), app);
        if (!image) {
            inv.reject(std::move(image).error());
            return true;
        }
        auto menu = menu_arg();
        if (!menu) {
            inv.reject(std::move(menu).error());
            return true;
        }
        if (*menu && menus_->find(**menu) == nullptr) {
            inv.reject(Json(fmt::format("no menu {}", **menu)));
            return true;
        }
        auto icon = system_->create(id, *image);
        if (!icon) {
            inv.reject(Json(icon.error().full()));
            return true;
        }
        Shown shown{std::move(*icon), *menu};
        for (const char* key : {"title", "tooltip"}) {
            if (auto text = arg_member(inv.args, key); text.is_string()) shown.icon->set_title(text.get<std::string>());
        }
        if (shown.menu) {
            if (auto r = draw_menu(app, shown); !r) {
                inv.reject(Json(r.error().full()));
                return true;
            }
        }
        icons_.emplace(id, std::move(shown));
        inv.resolve(Json(id));
        return true;
    }
    if (op == "host_available") {
        // The answer comes from the session bus and the X server: off the main thread.
        boost::asio::post(app.runtime(), [system = system_, inv = inv] { inv.resolve(Json(system->host_available())); });
        return true;
    }
    if (op == "set_temp_dir_path") {
        inv.reject(Json("the tray keeps its icon files in a private folder of its own"));
        return true;
    }
    static constexpr std::string_view kOnIcon[] = {"get_by_id",   "remove_by_id", "set_icon",
                                                   "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
                                                   "set_title",   "set_tooltip",  "set_visible"};
    if (std::find(std::begin(kOnIcon), std::end(kOnIcon), op) == std::end(kOnIcon)) return false;
    CORVANE_FACILITY_ARG(id, std::string, inv, "id");
    auto it = icons_.find(id);
    if (op == "get_by_id") {
        inv.resolve(it == icons_.end() ? Json(nullptr) : Json(id));
        return true;
    }
    if (it == icons_.end()) {
        inv.reject(Json(fmt::format("no tray icon `{}`", id)));
        return true;
    }
    Shown& shown = it->second;
    if (op == "remove_by_id") {
        icons_.erase(it);
    } else if (op == "set_icon") {
        auto image = read_image_or_app_icon(arg_member(inv.args, "icon"), app);
        if (!image) {
            inv.reject(std::move(image).error());
            return true;
        }
        if (auto r = shown.icon->set_image(*image); !r) {
            inv.reject(Json(r.error().full()));
            return true;
        }
    } else if (op == "set_menu") {
        auto menu = menu_arg();
        if (!menu) {
            inv.reject(std::move(menu).error());
            return true;
        }
        const auto before = shown.menu;
        shown.menu = *menu;
        if (auto r = draw_menu(app, shown); !r) {
            shown.menu = before;
            inv.reject(Json(r.error().full()));
            return true;
        }
    } else if (op == "set_title" || op == "set_tooltip") {
        // Indicators have one text beside the icon; a tooltip has nowhere else to go.
        CORVANE_FACILITY_ARG(text, std::optional<std::string>, inv, op == "set_title" ? "title" : "tooltip");
        shown.icon->set_title(text.value_or(""));
    } else if (op == "set_visible") {
        CORVANE_FACILITY_ARG(visible, bool, inv, "visible");
        shown.icon->set_visible(visible);
    }
    // Template icons and left-click menus are macOS and Windows notions: an indicator always
    // opens its menu on a click.
    inv.resolve(Json(nullptr));
    return true;
}

}  // namespace corvane::shell::facilities

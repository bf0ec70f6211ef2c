#include "shell/facilities/tray_facility.hpp"

#include <algorithm>

#include "shell/app.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace {

std::expected<platform::TrayImage, Json> read_image(const Json& v, const App& app) {
    if (v.is_null()) {
        const auto* icon = app.context().default_icon;
        if (icon == nullptr || icon->rgba.empty()) return std::unexpected(Json("no icon given and no application icon"));
        return platform::TrayImage{icon->width, icon->height, icon->rgba};
    }
    if (!v.is_object()) return std::unexpected(Json("a tray icon is {width, height, rgba}"));
    platform::TrayImage image;
    const auto w = v.find("width"), h = v.find("height"), px = v.find("rgba");
    if (w == v.end() || h == v.end() || px == v.end() || !w->is_number_integer() || !h->is_number_integer() ||
        !px->is_array()) {
        return std::unexpected(Json("a tray icon is {width, height, rgba}"));
    }
    const auto width = w->get<std::int64_t>(), height = h->get<std::int64_t>();
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        px->size() != static_cast<std::size_t>(width * height * 4)) {
        return std::unexpected(Json("a tray icon needs width × height × 4 bytes of RGBA, at most 1024 × 1024"));
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.reserve(px->size());
    for (const auto& b : *px) {
        if (!b.is_number_unsigned() || b.get<std::uint64_t>() > 255) return std::unexpected(Json("RGBA values are bytes"));
        image.rgba.push_back(static_cast<std::uint8_t>(b.get<std::uint64_t>()));
    }
    return image;
}

std::expected<std::vector<platform::TrayMenuItem>, Json> read_menu(const Json& v) {
    std::vector<platform::TrayMenuItem> items;
    if (v.is_null()) return items;
    if (!v.is_array()) return std::unexpected(Json("a tray menu is a list of items"));
    for (const auto& item : v) {
        if (!item.is_object()) return std::unexpected(Json("a tray menu item is an object"));
        platform::TrayMenuItem m;
        m.separator = item.value("separator", false);
        if (!m.separator) {
            if (!item.contains("id") || !item["id"].is_string() || !item.contains("text") || !item["text"].is_string()) {
                return std::unexpected(Json("a tray menu item needs an id and a text"));
            }
            m.id = item["id"].get<std::string>();
            m.text = item["text"].get<std::string>();
            m.enabled = item.value("enabled", true);
        }
        items.push_back(std::move(m));
    }
    return items;
}

Json member(const Invocation& inv, const char* key) {
    if (!inv.args.is_object()) return Json(nullptr);
    auto it = inv.args.find(key);
    return it == inv.args.end() ? Json(nullptr) : *it;
}

}  // namespace

bool TrayFacility::handle(std::string_view op, Invocation& inv, App& app) {
    auto menu_clicks = [&app](std::string tray) {
        return [&app, tray = std::move(tray)](const std::string& item) {
            app.emit(kTrayMenuClickEvent, Json{{"tray", tray}, {"item", item}});
        };
    };
    if (op == "new") {
        CORVANE_FACILITY_ARG(given, std::optional<std::string>, inv, "id");
        const std::string id = given ? *given : "tray-" + std::to_string(next_id_++);
        if (icons_.contains(id)) {
            inv.reject(Json(fmt::format("tray icon `{}` exists already", id)));
            return true;
        }
        auto image = read_image(member(inv, "icon"), app);
        if (!image) {
            inv.reject(std::move(image).error());
            return true;
        }
        auto menu = read_menu(member(inv, "menu"));
        if (!menu) {
            inv.reject(std::move(menu).error());
            return true;
        }
        auto icon = system_->create(id, *image);
        if (!icon) {
            inv.reject(Json(icon.error().full()));
            return true;
        }
        if (auto title = member(inv, "title"); title.is_string()) (*icon)->set_title(title.get<std::string>());
        if (!menu->empty()) (*icon)->set_menu(*menu, menu_clicks(id));
        icons_.emplace(id, std::move(*icon));
        inv.resolve(Json(id));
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
    platform::TrayIcon& icon = *it->second;
    if (op == "remove_by_id") {
        icons_.erase(it);
    } else if (op == "set_icon") {
        auto image = read_image(member(inv, "icon"), app);
        if (!image) {
            inv.reject(std::move(image).error());
            return true;
        }
        if (auto r = icon.set_image(*image); !r) {
            inv.reject(Json(r.error().full()));
            return true;
        }
    } else if (op == "set_menu") {
        auto menu = read_menu(member(inv, "menu"));
        if (!menu) {
            inv.reject(std::move(menu).error());
            return true;
        }
        icon.set_menu(*menu, menu_clicks(id));
    } else if (op == "set_title" || op == "set_tooltip") {
        // Indicators have one text beside the icon; a tooltip has nowhere else to go.
        CORVANE_FACILITY_ARG(text, std::optional<std::string>, inv, op == "set_title" ? "title" : "tooltip");
        icon.set_title(text.value_or(""));
    } else if (op == "set_visible") {
        CORVANE_FACILITY_ARG(visible, bool, inv, "visible");
        icon.set_visible(visible);
    }
    // Template icons and left-click menus are macOS and Windows notions: an indicator always
    // opens its menu on a click.
    inv.resolve(Json(nullptr));
    return true;
}

}  // namespace corvane::shell::facilities

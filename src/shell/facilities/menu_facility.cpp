#include "shell/facilities/menu_facility.hpp"

#include <algorithm>

#include "shell/app.hpp"
#include "shell/facilities/image_arg.hpp"
#include "shell/facility_args.hpp"

namespace corvane::shell::facilities {
namespace {

Json describe(Rid rid, const MenuNode& n) {
    return Json{{"rid", rid}, {"id", n.id}, {"kind", menu_kind_name(n.kind)}};
}

std::expected<MenuNode, Json> read_node(MenuKind kind, const Json& options) {
    if (!options.is_null() && !options.is_object()) return std::unexpected(Json("menu options are an object"));
    const Json o = options.is_null() ? Json::object() : options;
    MenuNode n;
    n.kind = kind;
    auto text_of = [&](const char* key, std::string& out) -> bool {
        const Json v = arg_member(o, key);
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    };
    if (!text_of("id", n.id) || !text_of("text", n.text) || !text_of("accelerator", n.accelerator)) {
        return std::unexpected(Json("menu option `id`, `text` and `accelerator` are texts"));
    }
    for (auto [key, flag] : {std::pair{"enabled", &n.enabled}, std::pair{"checked", &n.checked}}) {
        const Json v = arg_member(o, key);
        if (v.is_null()) continue;
        if (!v.is_boolean()) return std::unexpected(Json(fmt::format("menu option `{}` is true or false", key)));
        *flag = v.get<bool>();
    }
    if (kind == MenuKind::Icon) {
        if (const Json icon = arg_member(o, "icon"); !icon.is_null()) {
            auto image = read_image_arg(icon);
            if (!image) return std::unexpected(image.error());
            n.icon = std::move(*image);
        }
    }
    if (kind == MenuKind::Predefined) {
        const Json item = arg_member(o, "item");
        if (item == "Separator") {
            n.predefined = Predefined::Separator;
        } else if (item == "Quit") {
            n.predefined = Predefined::Quit;
        } else {
            return std::unexpected(Json(fmt::format("predefined menu item {} is not offered here (Separator, Quit)",
                                                    item.dump())));
        }
    }
    if (const Json items = arg_member(o, "items"); !items.is_null()) {
        auto rids = json::decode<std::vector<Rid>>(items);
        if (!rids) return std::unexpected(Json("menu option `items` is a list of menu item numbers"));
        n.items = std::move(*rids);
    }
    return n;
}

}  // namespace

void menu_item_chosen(App& app, MenuModel& model, const std::string& id) {
    const auto rid = model.rid_of(id);
    const MenuNode* n = rid ? model.find(*rid) : nullptr;
    if (n == nullptr) return;
    const bool quit = n->kind == MenuKind::Predefined && n->predefined == Predefined::Quit;
    if (n->kind == MenuKind::Check) (void)model.set_checked(*rid, !n->checked);
    app.emit(kMenuClickEvent, Json{{"id", id}});
    if (quit) app.exit(0);
}

bool MenuFacility::handle(std::string_view op, Invocation& inv, App& app) {
    auto answer = [&inv](const Result<void>& r, Json value = Json(nullptr)) {
        if (r) {
            inv.resolve(std::move(value));
        } else {
            inv.reject(Json(r.error().full()));
        }
        return true;
    };

    if (op == "new" || op == "create_default") {
        std::vector<MenuNode> nodes;
        if (op == "create_default") {
            // The program's own submenu with its way out, as desktops put first.
            const auto* config = app.context().config;
            MenuNode quit;
            quit.kind = MenuKind::Predefined;
            quit.predefined = Predefined::Quit;
            auto quit_rid = model_->create(std::move(quit));
            if (!quit_rid) return answer(std::unexpected(quit_rid.error()));
            MenuNode sub;
            sub.kind = MenuKind::Submenu;
            sub.text = config != nullptr ? config->product_name : "Corvane";
            sub.items = {*quit_rid};
            auto sub_rid = model_->create(std::move(sub));
            if (!sub_rid) return answer(std::unexpected(sub_rid.error()));
            MenuNode menu;
            menu.kind = MenuKind::Menu;
            menu.items = {*sub_rid};
            nodes.push_back(std::move(menu));
        } else {
            CORVANE_FACILITY_ARG(kind_name, std::string, inv, "kind");
            const auto kind = menu_kind_named(kind_name);
            if (!kind) {
                inv.reject(Json(fmt::format("unknown menu item kind `{}`", kind_name)));
                return true;
            }
            auto node = read_node(*kind, arg_member(inv.args, "options"));
            if (!node) {
                inv.reject(std::move(node).error());
                return true;
            }
            nodes.push_back(std::move(*node));
        }
        auto rid = model_->create(std::move(nodes.front()));
        if (!rid) return answer(std::unexpected(rid.error()));
        inv.resolve(describe(*rid, *model_->find(*rid)));
        return true;
    }

    // By the page's id rather than a rid: a page that crashed or reloaded knows only the ids.
    if (op == "close_by_id") {
        CORVANE_FACILITY_ARG(id, std::string, inv, "id");
        inv.resolve(Json(model_->close(id)));
        return true;
    }

    static constexpr std::string_view kMenuBarRoles[] = {"set_as_app_menu", "set_as_window_menu",
                                                         "set_as_windows_menu", "set_as_help_menu"};
    if (std::find(std::begin(kMenuBarRoles), std::end(kMenuBarRoles), op) != std::end(kMenuBarRoles)) {
        inv.reject(Json("windows on this desktop have no menu bar; show the menu in the tray or as a popup"));
        return true;
    }

    static constexpr std::string_view kOps[] = {"append",    "prepend", "insert",     "remove",         "remove_at",
                                                "items",     "get",     "popup",      "text",           "set_text",
                                                "is_enabled", "set_enabled", "is_checked", "set_checked",
                                                "set_accelerator", "set_icon"};
    if (std::find(std::begin(kOps), std::end(kOps), op) == std::end(kOps)) return false;
    CORVANE_FACILITY_ARG(rid, Rid, inv, "rid");
    const MenuNode* n = model_->find(rid);
    if (n == nullptr) {
        inv.reject(Json(fmt::format("no menu item {}", rid)));
        return true;
    }

    if (op == "append" || op == "prepend" || op == "insert") {
        CORVANE_FACILITY_ARG(items, std::vector<Rid>, inv, "items");
        std::optional<std::size_t> at;
        if (op == "prepend") at = 0;
        if (op == "insert") {
            CORVANE_FACILITY_ARG(position, std::size_t, inv, "position");
            at = position;
        }
        return answer(model_->insert(rid, items, at));
    }
    if (op == "remove") {
        CORVANE_FACILITY_ARG(item, Rid, inv, "item");
        return answer(model_->remove(rid, item));
    }
    if (op == "remove_at") {
        CORVANE_FACILITY_ARG(position, std::size_t, inv, "position");
        auto removed = model_->remove_at(rid, position);
        if (!removed) return answer(std::unexpected(removed.error()));
        return answer({}, *removed ? Json(**removed) : Json(nullptr));
    }
    if (op == "items") {
        Json list = Json::array();
        for (Rid child : n->items) list.push_back(describe(child, *model_->find(child)));
        inv.resolve(std::move(list));
        return true;
    }
    if (op == "get") {
        CORVANE_FACILITY_ARG(id, std::string, inv, "id");
        const auto found = model_->find_by_id(rid, id);
        inv.resolve(found ? describe(*found, *model_->find(*found)) : Json(nullptr));
        return true;
    }
    if (op == "popup") {
        auto entries = model_->snapshot(rid);
        if (!entries) return answer(std::unexpected(entries.error()));
        std::optional<std::pair<int, int>> at;
        if (const Json pos = arg_member(inv.args, "at"); !pos.is_null()) {
            auto x = json::decode<int>(arg_member(pos, "x")), y = json::decode<int>(arg_member(pos, "y"));
            if (!x || !y) {
                inv.reject(Json("a popup position is {x, y}"));
                return true;
            }
            // The page gives a point in its window; the desktop wants one on the screen.
            const auto geometry = app.host().window_geometry(inv.window);
            if (!geometry) {
                inv.reject(Json(fmt::format("no window `{}` to show the menu over", inv.window)));
                return true;
            }
            at = std::pair{geometry->frame.x + *x, geometry->frame.y + *y};
        }
        auto model = model_;
        return answer(popups_->popup(
            *entries, [&app, model](const std::string& id) { menu_item_chosen(app, *model, id); }, at));
    }
    if (op == "text") {
        inv.resolve(Json(n->text));
        return true;
    }
    if (op == "is_enabled") {
        inv.resolve(Json(n->enabled));
        return true;
    }
    if (op == "is_checked") {
        if (n->kind != MenuKind::Check) return answer(fail("menu item {} has no check mark", rid));
        inv.resolve(Json(n->checked));
        return true;
    }
    if (op == "set_text") {
        CORVANE_FACILITY_ARG(text, std::string, inv, "text");
        return answer(model_->set_text(rid, text));
    }
    if (op == "set_enabled") {
        CORVANE_FACILITY_ARG(enabled, bool, inv, "enabled");
        return answer(model_->set_enabled(rid, enabled));
    }
    if (op == "set_checked") {
        CORVANE_FACILITY_ARG(checked, bool, inv, "checked");
        return answer(model_->set_checked(rid, checked));
    }
    if (op == "set_accelerator") {
        CORVANE_FACILITY_ARG(accelerator, std::optional<std::string>, inv, "accelerator");
        return answer(model_->set_accelerator(rid, accelerator.value_or("")));
    }
    // set_icon
    const Json icon = arg_member(inv.args, "icon");
    std::optional<platform::Image> image;
    if (!icon.is_null()) {
        auto read = read_image_arg(icon);
        if (!read) {
            inv.reject(std::move(read).error());
            return true;
        }
        image = std::move(*read);
    }
    return answer(model_->set_icon(rid, std::move(image)));
}

}  // namespace corvane::shell::facilities

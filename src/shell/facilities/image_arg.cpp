#include "shell/facilities/image_arg.hpp"

#include <cstdint>

#include "shell/app.hpp"

namespace corvane::shell::facilities {

std::expected<platform::Image, Json> read_image_arg(const Json& v) {
    if (!v.is_object()) return std::unexpected(Json("an image is {width, height, rgba}"));
    const auto w = v.find("width"), h = v.find("height"), px = v.find("rgba");
    if (w == v.end() || h == v.end() || px == v.end() || !w->is_number_integer() || !h->is_number_integer() ||
        !px->is_array()) {
        return std::unexpected(Json("an image is {width, height, rgba}"));
    }
    const auto width = w->get<std::int64_t>(), height = h->get<std::int64_t>();
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        px->size() != static_cast<std::size_t>(width * height * 4)) {
        return std::unexpected(Json("an image needs width × height × 4 bytes of RGBA, at most 1024 × 1024"));
    }
    platform::Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.reserve(px->size());
    for (const auto& b : *px) {
        if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
            return std::unexpected(Json("RGBA values are bytes"));
        }
        image.rgba.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
    }
    return image;
}

std::expected<platform::Image, Json> read_image_or_app_icon(const Json& v, const App& app) {
    if (!v.is_null()) return read_image_arg(v);
    const auto* icon = app.context().default_icon;
    if (icon == nullptr || icon->rgba.empty()) return std::unexpected(Json("no icon given and no application icon"));
    return platform::Image{icon->width, icon->height, icon->rgba};
}

Json arg_member(const Json& args, const char* key) {
    if (!args.is_object()) return Json(nullptr);
    auto it = args.find(key);
    return it == args.end() ? Json(nullptr) : *it;
}

}  // namespace corvane::shell::facilities

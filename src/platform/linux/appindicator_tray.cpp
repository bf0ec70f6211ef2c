#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/files.hpp"
#include "common/text.hpp"
#include "platform/linux/gtk_menu.hpp"
#include "platform/linux/tray_host.hpp"
#include "platform/tray.hpp"

namespace corvane::platform {
namespace {

namespace fs = std::filesystem;

Result<fs::path> private_icon_dir(const std::string& identifier) {
    std::string base;
    fs::path dir;
    if (text::env_utf8("XDG_RUNTIME_DIR", base) && !base.empty() && base.front() == '/') {
        dir = fs::path(base) / (identifier + "-tray");
    } else if (text::env_utf8("HOME", base) && !base.empty()) {
        dir = fs::path(base) / ".cache" / identifier / "tray";
    } else {
        return fail("no folder for tray icons: neither XDG_RUNTIME_DIR nor HOME is set");
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create {}: {}", dir.string(), ec.message());
    ::chmod(dir.c_str(), 0700);
    return dir;
}

Result<std::string> png_bytes(const Image& image) {
    GdkPixbuf* pixbuf = gtk::pixbuf_from(image);
    if (pixbuf == nullptr) return fail("a tray icon needs width × height × 4 bytes of RGBA");
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* error = nullptr;
    const gboolean ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!ok) {
        std::string why = error ? error->message : "unknown error";
        g_clear_error(&error);
        return fail("cannot encode the tray icon: {}", why);
    }
    std::string out(buffer, size);
    g_free(buffer);
    return out;
}

class IndicatorIcon final : public TrayIcon {
public:
    IndicatorIcon(AppIndicator* indicator, fs::path dir, std::string id)
        : indicator_(indicator), dir_(std::move(dir)), id_(std::move(id)) {}
    ~IndicatorIcon() override {
        app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
        g_object_unref(indicator_);
        gtk::destroy_when_idle(menu_);
        if (menu_ != nullptr) g_object_unref(menu_);
        std::error_code ec;
        if (!current_.empty()) fs::remove(current_, ec);
    }

    Result<void> set_image(const Image& image) override {
        auto png = png_bytes(image);
        if (!png) return std::unexpected(png.error());
        // A new name for each image: tray hosts cache icons by file name.
        const auto path = dir_ / (id_ + "-" + std::to_string(++generation_) + ".png");
        if (auto r = files::write_atomically(path, *png, 0600); !r) return r;
        app_indicator_set_icon_full(indicator_, path.c_str(), id_.c_str());
        std::error_code ec;
        if (!current_.empty()) fs::remove(current_, ec);
        current_ = path;
        return {};
    }

    void set_title(const std::string& title) override { app_indicator_set_title(indicator_, title.c_str()); }

    void set_visible(bool visible) override {
        app_indicator_set_status(indicator_, visible ? APP_INDICATOR_STATUS_ACTIVE : APP_INDICATOR_STATUS_PASSIVE);
    }

    void set_menu(const std::vector<MenuEntry>& entries, MenuChosen chosen) override {
        GtkWidget* menu = gtk::build_menu(entries, std::move(chosen));
        g_object_ref_sink(menu);
        app_indicator_set_menu(indicator_, GTK_MENU(menu));
        // The old menu may be the one whose item is being handled right now.
        gtk::destroy_when_idle(menu_);
        if (menu_ != nullptr) g_object_unref(menu_);
        menu_ = menu;
    }

private:
    AppIndicator* indicator_;
    fs::path dir_;
    std::string id_;
    fs::path current_;
    unsigned generation_ = 0;
    GtkWidget* menu_ = nullptr;  // our own reference
};

class IndicatorTray final : public TraySystem {
public:
    explicit IndicatorTray(std::string identifier) : identifier_(std::move(identifier)) {}

    Result<std::unique_ptr<TrayIcon>> create(const std::string& id, const Image& image) override {
        if (gdk_display_get_default() == nullptr) return fail("the tray needs a display");
        auto dir = private_icon_dir(identifier_);
        if (!dir) return std::unexpected(dir.error());
        AppIndicator* indicator =
            app_indicator_new((identifier_ + "-" + id).c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
        auto icon = std::make_unique<IndicatorIcon>(indicator, *dir, id);
        if (auto r = icon->set_image(image); !r) return std::unexpected(r.error());
        // An indicator without a menu is never shown by the tray host.
        icon->set_menu({}, nullptr);
        icon->set_visible(true);
        return std::unique_ptr<TrayIcon>(std::move(icon));
    }

    // The indicator registers with a status-notifier host where there is one and falls back to
    // the X11 system tray otherwise: either shows the icon.
    bool host_available() override {
        return linux_desktop::x11_tray_owned() || linux_desktop::status_notifier_host_registered();
    }

private:
    std::string identifier_;
};

}  // namespace

std::shared_ptr<TraySystem> appindicator_tray(std::string app_identifier) {
    return std::make_shared<IndicatorTray>(std::move(app_identifier));
}

}  // namespace corvane::platform

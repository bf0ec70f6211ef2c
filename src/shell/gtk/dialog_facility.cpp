#include "shell/gtk/dialog_facility.hpp"

#include <gtk/gtk.h>

#include "shell/app.hpp"
#include "shell/facilities/path_scope.hpp"
#include "shell/facility_args.hpp"
#include "shell/gtk/gtk_host.hpp"
#include "shell/gtk/web_window.hpp"

namespace corvane::shell::gtk {
namespace {

// The call a dialog answers. Owned by the dialog: a dialog destroyed without an answer (its
// window went away) answers null, so the page's promise always ends.
struct Pending {
    Invocation inv;
    std::string op;
    bool answered = false;

    void answer(Json value) {
        if (answered) return;
        answered = true;
        inv.resolve(std::move(value));
    }
};

constexpr const char* kPendingKey = "corvane-pending-call";

void attach(GtkWidget* dialog, Invocation inv, std::string_view op) {
    auto* p = new Pending{std::move(inv), std::string(op)};
    g_object_set_data_full(G_OBJECT(dialog), kPendingKey, p, [](gpointer data) {
        std::unique_ptr<Pending> owned(static_cast<Pending*>(data));
        owned->answer(Json(nullptr));
    });
}

Pending* pending_of(GtkDialog* dialog) {
    return static_cast<Pending*>(g_object_get_data(G_OBJECT(dialog), kPendingKey));
}

GtkWindow* parent_of(App& app, const std::string& label) {
    auto* host = dynamic_cast<GtkHost*>(&app.host());
    WebWindow* w = host ? host->window(label) : nullptr;
    return w ? w->window() : nullptr;
}

void on_chooser_response(GtkDialog* dialog, gint response, gpointer) {
    Pending* p = pending_of(dialog);
    Json result(nullptr);
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        Json list = Json::array();
        for (GSList* f = files; f != nullptr; f = f->next) {
            std::string picked(static_cast<char*>(f->data));
            // What the user chose to open, the page may read.
            if (p != nullptr && p->op != "save") facilities::grant_picked_file(picked);
            list.push_back(std::move(picked));
            g_free(f->data);
        }
        g_slist_free(files);
        if (p->op == "save") {
            result = list.empty() ? Json(nullptr) : list.front();
        } else {
            result = std::move(list);
        }
    }
    if (p != nullptr) p->answer(std::move(result));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_message_response(GtkDialog* dialog, gint response, gpointer) {
    if (Pending* p = pending_of(dialog)) p->answer(Json(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

bool DialogFacility::handle(std::string_view op, Invocation& inv, App& app) {
    if (op != "message" && op != "open" && op != "save") return false;
    if (gdk_display_get_default() == nullptr) {
        inv.reject(Json("dialogs need the window shell"));
        return true;
    }
    CORVANE_FACILITY_ARG(title, std::optional<std::string>, inv, "title");
    GtkWindow* parent = parent_of(app, inv.window);

    if (op == "message") {
        CORVANE_FACILITY_ARG(message, std::string, inv, "message");
        CORVANE_FACILITY_ARG(kind, std::optional<std::string>, inv, "kind");
        GtkMessageType type = GTK_MESSAGE_INFO;
        if (kind == "warning") type = GTK_MESSAGE_WARNING;
        if (kind == "error") type = GTK_MESSAGE_ERROR;
        GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK, "%s",
                                                   message.c_str());
        if (title) gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
        attach(dialog, inv, op);
        g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), nullptr);
        gtk_widget_show(dialog);
        return true;
    }

    CORVANE_FACILITY_ARG(directory, std::optional<bool>, inv, "directory");
    CORVANE_FACILITY_ARG(multiple, std::optional<bool>, inv, "multiple");
    CORVANE_FACILITY_ARG(default_path, std::optional<std::string>, inv, "defaultPath");
    const bool save = op == "save";
    const GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory.value_or(false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title ? title->c_str() : (save ? "Save" : "Open"), parent, action,
                                                    "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, !save && multiple.value_or(false));
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (default_path) {
        if (save && default_path->find('/') == std::string::npos) {
            gtk_file_chooser_set_current_name(chooser, default_path->c_str());
        } else if (g_file_test(default_path->c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, default_path->c_str());
        } else {
            gtk_file_chooser_set_filename(chooser, default_path->c_str());
        }
    }
    if (auto f = inv.args.find("filters"); f != inv.args.end() && f->is_array()) {
        for (const auto& item : *f) {
            if (!item.is_object() || !item.contains("extensions") || !item["extensions"].is_array()) continue;
            GtkFileFilter* filter = gtk_file_filter_new();
            if (item.contains("name") && item["name"].is_string()) {
                gtk_file_filter_set_name(filter, item["name"].get<std::string>().c_str());
            }
            for (const auto& ext : item["extensions"]) {
                if (ext.is_string()) gtk_file_filter_add_pattern(filter, ("*." + ext.get<std::string>()).c_str());
            }
            gtk_file_chooser_add_filter(chooser, filter);
        }
    }
    attach(dialog, inv, op);
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), nullptr);
    gtk_widget_show(dialog);
    return true;
}

}  // namespace corvane::shell::gtk

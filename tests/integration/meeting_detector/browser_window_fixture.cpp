// A stand-in browser window for the accessibility test: two entries, the first an ordinary
// field, the second carrying Firefox's address-entry id. Prints "ready" once it is shown.
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 3) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* first = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(first), argv[1]);
    GtkWidget* urlbar = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(urlbar), argv[2]);
    atk_object_set_accessible_id(gtk_widget_get_accessible(urlbar), "urlbar-input");
    gtk_container_add(GTK_CONTAINER(box), first);
    gtk_container_add(GTK_CONTAINER(box), urlbar);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
                         std::puts("ready");
                         std::fflush(stdout);
                         return FALSE;
                     }),
                     nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

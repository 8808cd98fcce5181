/* A stand-in file manager for end-to-end tests: a small window at the screen's top-left corner
   whose button drags the file URIs given as arguments, as text/uri-list. */
#include <gtk/gtk.h>

static char **uris;

static void send_uris(GtkWidget *button, GdkDragContext *drag, GtkSelectionData *data, guint info, guint time,
                      gpointer unused) {
  gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  uris = argv + 1;
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_default_size(GTK_WINDOW(window), 80, 40);
  GtkWidget *button = gtk_button_new_with_label("files");
  gtk_container_add(GTK_CONTAINER(window), button);
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
  gtk_drag_source_add_uri_targets(button);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(send_uris), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

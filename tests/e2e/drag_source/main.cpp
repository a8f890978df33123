// A program of the tests' own that drags one address out of its small window, as a file manager
// or a browser's address bar would: as text/uri-list and as text. The tests' pointer makes the
// gesture (press here, move onto the app, let go); GTK speaks the display server's drag protocol
// (XDND on X11, the data device on Wayland). Standard output says how each drag ended.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

enum Target : guint { kUriList, kText };

void say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

void onDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
               gpointer address) {
  auto* uri = static_cast<gchar*>(address);
  if (info == kUriList) {
    gchar* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(data, uris);
  } else {
    gtk_selection_data_set_text(data, uri, -1);
  }
}

gboolean onFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
  say("drag declined");
  return FALSE;
}

void onEnd(GtkWidget*, GdkDragContext*, gpointer) {
  say("drag ended");
}

}  // namespace

int main(int argc, char** argv) {
  // The name the compositor sees (sway's app_id), so that its configuration can place the window.
  g_set_prgname("mirzu-drag-source");
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ADDRESS\n", argv[0]);
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 100);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* handle = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(handle), gtk_label_new(argv[1]));
  gtk_container_add(GTK_CONTAINER(window), handle);
  gtk_drag_source_set(handle, GDK_BUTTON1_MASK, nullptr, 0,
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_uri_targets(targets, kUriList);
  gtk_target_list_add_text_targets(targets, kText);
  gtk_drag_source_set_target_list(handle, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(handle, "drag-data-get", G_CALLBACK(onDataGet), argv[1]);
  g_signal_connect(handle, "drag-failed", G_CALLBACK(onFailed), nullptr);
  g_signal_connect(handle, "drag-end", G_CALLBACK(onEnd), nullptr);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

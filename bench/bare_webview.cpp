// bare-webview: a plain GTK window with a WebKitGTK web view that loads a tiny page, prints
// "loaded" once the load has finished and exits. The start-up bench's baseline: what any
// program showing a web page in this toolkit pays, with none of the application in it.

#include <unistd.h>

#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::fputs("loaded\n", stdout);
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>Tiny</title><p>A tiny page.</p>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

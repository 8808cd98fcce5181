// The floor of this platform: a bare WebKitGTK window that loads a blank page and reports its
// first paint the way the program does (two animation frames after the page's screen mark).
// Like the program, it leaves accelerated compositing and the DMA-BUF renderer off where there is
// no GPU render node.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><body><div data-screen=\"blank\"></div><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.painted.postMessage('blank')));"
    "</script></body></html>";

gint64 started_us = 0;

bool has_gpu_render_node() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void on_painted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  std::fprintf(stderr, "[window] 'blank' first paint (blank) %lld ms after the window was made\n",
               static_cast<long long>((g_get_monotonic_time() - started_us) / 1000));
}

}  // namespace

int main(int argc, char** argv) {
  const bool gpu = has_gpu_render_node();
  if (!gpu) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  gtk_init(&argc, &argv);
  started_us = g_get_monotonic_time();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::painted", G_CALLBACK(on_painted), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "painted");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (!gpu)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

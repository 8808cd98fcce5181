#pragma once
// One top-level window holding one web view on the interface, with the bridge installed and
// the menu bar built from the application menu.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "shell/gtk/file_drop.hpp"
#include "shell/gtk/web_page.hpp"
#include "shell/window.hpp"

namespace pelgo::shell::gtk {

class WebWindow final : public Window {
 public:
  // Puts `page` (already loading) in a new window and hands its checked bridge calls,
  // menu items and closing to `handlers`.
  WebWindow(GtkApplication* app, std::unique_ptr<WebPage> page, const WindowOptions& options,
            WindowHandlers handlers);
  ~WebWindow() override;
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  GtkWindow* window() const { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }

  const std::string& label() const override { return label_; }
  void evaluate(const std::string& script) override;
  void restore(const WindowGeometry& geometry) override;
  WindowGeometry geometry() const override;
  bool visible() const override;
  void show_and_focus() override;
  void hide() override;
  std::string title() const override;
  void set_title(const std::string& title) override;
  void minimize() override;
  bool maximized() const override;
  void set_maximized(bool maximized) override;
  void set_fullscreen(bool fullscreen) override;
  void edit(EditCommand command) override;
  bool activate_menu_item(const std::string& id) override;
  void drop_files(const std::vector<std::string>& paths,
                  std::optional<std::pair<int, int>> position) override;

 private:
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void on_first_paint(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  std::string label_;
  std::unique_ptr<WebPage> page_;  // outlives the window and the drop target that use its view
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<FileDrop> file_drop_;  // files dropped on the view, as events to this window's page
  WindowHandlers handlers_;
  std::map<std::string, GtkWidget*> menu_items_;  // custom items by id, owned by the menu bar
  WindowGeometry last_;                           // kept current while the window lives, saved when it closes
  bool destroyed_ = false;
};

// The native window of a window this backend made; null for none.
GtkWindow* native_window(Window* window);

}  // namespace pelgo::shell::gtk

#pragma once
// One top-level window holding one web view on the interface, with the bridge installed.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/registry.hpp"
#include "shell/gtk/file_drop.hpp"
#include "shell/gtk/web_page.hpp"
#include "shell/platform.hpp"
#include "shell/window_state.hpp"

namespace pelgo::shell::gtk {

struct BridgeCall {
  long long id = 0;
  std::string command;
  nlohmann::json args;
};

class WebWindow {
 public:
  using CallHandler = std::function<void(const std::string& label, BridgeCall call)>;
  using ClosedHandler = std::function<void(WebWindow& window, const WindowGeometry& last)>;

  // Puts `page` (already loading) in a new window and answers its bridge calls.
  WebWindow(GtkApplication* app, std::unique_ptr<WebPage> page, const WindowOptions& options, GtkWidget* menu_bar,
            CallHandler on_call, ClosedHandler on_closed);
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  const std::string& label() const { return label_; }
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }
  FileDrop& file_drop() { return *file_drop_; }

  void restore(const WindowGeometry& geometry);
  WindowGeometry geometry() const;
  void resolve(long long id, const Outcome& outcome);
  void dispatch(const std::string& event, const nlohmann::json& payload);
  void evaluate(const std::string& script);

  bool visible() const;
  void show_and_focus();
  void hide();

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
  CallHandler on_call_;
  ClosedHandler on_closed_;
  WindowGeometry last_;  // kept current while the window lives, saved when it closes
  bool destroyed_ = false;
};

}  // namespace pelgo::shell::gtk

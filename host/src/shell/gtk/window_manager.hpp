#pragma once
// Every open window by label: creation with remembered geometry, closing, the bridge's
// calls into the dispatcher, and events out to the pages.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events.hpp"
#include "core/registry.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/window_state.hpp"

namespace pelgo::shell::gtk {

class WindowManager final : public EventSink {
 public:
  // Every window's page gets `page_config` with its bridge.
  WindowManager(GtkApplication* app, WebKitWebContext* context, nlohmann::json page_config, bool automation,
                WindowStateFile& state);

  void set_dispatcher(const Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
  // Builds the menu bar each new window gets.
  void set_menu_factory(std::function<GtkWidget*(GtkAccelGroup*, const std::string& label)> factory) {
    menu_factory_ = std::move(factory);
  }

  // The page a window of `options` would get, loading already; create() takes it.
  std::unique_ptr<WebPage> make_page(const WindowOptions& options) const;
  // Main thread only. An existing window of the label is closed first. A `page` made earlier
  // for the same label is used instead of a new one.
  WebWindow& create(const WindowOptions& options, bool show = true, std::unique_ptr<WebPage> page = nullptr);
  void close(const std::string& label);
  WebWindow* find(const std::string& label);
  std::vector<std::string> labels() const;
  // Writes every open window's state; the program calls it before it ends, however it ends.
  void save_all();

  // EventSink: safe from any thread; delivery happens on the main thread.
  void emit_to(const std::string& window, const std::string& event, const nlohmann::json& payload) override;
  void broadcast(const std::string& event, const nlohmann::json& payload) override;

 private:
  void on_call(const std::string& label, BridgeCall call);
  void on_closed(WebWindow& window, const WindowGeometry& last);
  void remember(const std::string& label, const WindowGeometry& geometry);

  GtkApplication* app_;
  WebKitWebContext* context_;
  nlohmann::json page_config_;
  bool automation_;
  WindowStateFile& state_;
  const Dispatcher* dispatcher_ = nullptr;
  std::function<GtkWidget*(GtkAccelGroup*, const std::string&)> menu_factory_;
  // Windows are shared so that answers in flight can tell whether their window is still there.
  std::map<std::string, std::shared_ptr<WebWindow>> windows_;
};

}  // namespace pelgo::shell::gtk

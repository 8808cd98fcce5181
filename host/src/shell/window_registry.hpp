#pragma once
// Every open window by label: creation with remembered geometry, closing, the bridge's calls
// into the dispatcher, window actions the interface asks for, and events out to the pages.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/events.hpp"
#include "core/registry.hpp"
#include "shell/main_thread.hpp"
#include "shell/window.hpp"
#include "shell/window_state.hpp"

namespace pelgo::shell {

class WindowRegistry final : public EventSink {
 public:
  WindowRegistry(WindowFactory& factory, WindowStateFile& state, MainThread& main);

  void set_dispatcher(const Dispatcher* dispatcher) { dispatcher_ = dispatcher; }
  // Receives the menu items activated in every window made from now on.
  void set_menu_handler(std::function<void(const std::string& label, const menu::Item& item)> handler) {
    menu_handler_ = std::move(handler);
  }

  // Main thread only, like everything but the EventSink. An existing window of the label is
  // closed first; a window that was hidden when the program ended comes back hidden.
  Window& create(const WindowOptions& options, bool show = true);
  void close(const std::string& label);
  Window* find(const std::string& label);
  std::vector<std::string> labels() const;
  // Writes every open window's state; the program calls it before it ends, however it ends.
  void save_all();
  // show, hide, focus, minimize, maximize, unmaximize, setTitle {title}, setFullscreen
  // {fullscreen}; throws PlatformError for an unknown window or action.
  void act(const std::string& label, const std::string& action, const nlohmann::json& args);

  // EventSink: safe from any thread; delivery happens on the main thread.
  void emit_to(const std::string& window, const std::string& event, const nlohmann::json& payload) override;
  void broadcast(const std::string& event, const nlohmann::json& payload) override;

 private:
  void on_call(const std::string& label, BridgeCall call);
  void on_closed(Window& window, const WindowGeometry& last);
  void remember(const std::string& label, const WindowGeometry& geometry);

  WindowFactory& factory_;
  WindowStateFile& state_;
  MainThread& main_;
  const Dispatcher* dispatcher_ = nullptr;
  std::function<void(const std::string&, const menu::Item&)> menu_handler_;
  // Windows are shared so that answers in flight can tell whether their window is still there.
  std::map<std::string, std::shared_ptr<Window>> windows_;
};

}  // namespace pelgo::shell

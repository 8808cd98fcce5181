#pragma once
// One top-level window holding one web view on the interface, as the platform-neutral code
// drives it. The backend supplies the native window, its page and its menu bar.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/registry.hpp"
#include "shell/bridge_message.hpp"
#include "shell/menu.hpp"
#include "shell/platform.hpp"
#include "shell/window_state.hpp"

namespace pelgo::shell {

enum class EditCommand { Undo, Redo, Cut, Copy, Paste, SelectAll };

// Main thread only, like the native window behind it.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  // Runs `script` in the window's page; nothing once the window is gone.
  virtual void evaluate(const std::string& script) = 0;

  virtual void restore(const WindowGeometry& geometry) = 0;
  // What would be remembered now; a hidden or closed window keeps what it last had.
  virtual WindowGeometry geometry() const = 0;
  virtual bool visible() const = 0;
  virtual void show_and_focus() = 0;
  virtual void hide() = 0;
  virtual std::string title() const = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void minimize() = 0;
  virtual bool maximized() const = 0;
  virtual void set_maximized(bool maximized) = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual void edit(EditCommand command) = 0;  // on the page's focused element
  // Activates the real menu item of this custom id; false when the window has none.
  virtual bool activate_menu_item(const std::string& id) = 0;
  // A whole drag of these absolute paths onto the page, through the same steps as a real
  // one, dropped at `position` in the page's pixels, or in the middle of the page.
  virtual void drop_files(const std::vector<std::string>& paths,
                          std::optional<std::pair<int, int>> position) = 0;

  // Settles bridge call `id` in the page.
  void resolve(long long id, const Outcome& outcome);
  // Delivers an event to the page's listeners.
  void dispatch(const std::string& event, const nlohmann::json& payload);
};

// What a window reports, on the main thread.
struct WindowHandlers {
  std::function<void(const std::string& label, BridgeCall call)> call;  // from the interface's own page only
  std::function<void(Window& window, const WindowGeometry& last)> closed;  // by the user or the desktop
  std::function<void(const std::string& label, const menu::Item& item)> menu_item;
};

class WindowFactory {
 public:
  virtual ~WindowFactory() = default;
  // Starts loading the page of a window that is made soon, so that its web process starts
  // meanwhile; make() for the same label takes that page.
  virtual void preload(const WindowOptions& options) = 0;
  // A new window of `options` with its menu bar, not shown yet.
  virtual std::shared_ptr<Window> make(const WindowOptions& options, WindowHandlers handlers) = 0;
};

}  // namespace pelgo::shell

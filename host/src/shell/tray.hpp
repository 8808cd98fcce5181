#pragma once
// What the tray icon and its menu do to the main window, independent of the platform's tray.
#include <cstdint>
#include <string>

namespace pelgo {

// The window operations the tray needs, on the main window.
class MainWindowControl {
 public:
  virtual ~MainWindowControl() = default;
  virtual bool exists() const = 0;
  virtual bool visible() const = 0;
  virtual void show_and_focus() = 0;
  virtual void hide() = 0;
  virtual void emit(const std::string& event) = 0;  // through the main window
  virtual void quit() = 0;                          // end the program with exit code 0
};

namespace tray {

inline constexpr const char* kTooltip = "Pelgo";

// The notification-area icon a backend shows; its real signal handlers call click() and
// activate(), and so do tests of the running program.
class Icon {
 public:
  virtual ~Icon() = default;
  virtual void click() = 0;
  virtual void activate(const std::string& id) = 0;
  // Shows the application's badge count where this tray can.
  virtual void set_badge(std::uint64_t count) = 0;
  virtual const std::string& tooltip() const = 0;
};

// The tooltip with the application's badge count, for desktops whose launcher shows none:
// "Pelgo (3)"; just "Pelgo" at 0.
std::string tooltip(std::uint64_t badge);

// Every click notice toggles once: visible → hidden, otherwise shown and focused.
void on_click(MainWindowControl& main);

// Menu items "open", "sign_out", "quit"; other ids are ignored.
void on_menu_item(MainWindowControl& main, const std::string& id);

}  // namespace tray
}  // namespace pelgo

#pragma once
// The notification-area icon: "Open", "Sign Out", "Quit", and the click toggle.
#include <functional>
#include <string>

#include "app/tray.hpp"

typedef struct _AppIndicator AppIndicator;

namespace pelgo::shell::gtk {

class TrayIcon {
 public:
  // `icon_dir` holds "pelgo-tray.png".
  TrayIcon(MainWindowControl& main, const std::string& icon_dir);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // What the real signal handlers call; tests of the running program use them too.
  void click();
  void activate(const std::string& id);

 private:
  MainWindowControl& main_;
  AppIndicator* indicator_ = nullptr;
};

}  // namespace pelgo::shell::gtk

#pragma once
// The notification-area icon: "Open", "Sign Out", "Quit", and the click toggle.
#include <gtk/gtk.h>

#include <string>

#include "app/tray.hpp"

typedef struct _AppIndicator AppIndicator;

namespace pelgo::shell::gtk {

// Desktops with a StatusNotifier host get an indicator (its menu opens on click, as those
// desktops expect); XEmbed trays get a status icon whose click toggles the main window
// and whose menu opens on the secondary button.
class TrayIcon {
 public:
  // `icon_file` is the PNG shown in the tray.
  TrayIcon(MainWindowControl& main, const std::string& icon_file);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // What the real signal handlers call; tests of the running program use them too.
  void click();
  void activate(const std::string& id);

 private:
  GtkWidget* build_menu();

  MainWindowControl& main_;
  GtkWidget* menu_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  GObject* status_icon_ = nullptr;
};

}  // namespace pelgo::shell::gtk

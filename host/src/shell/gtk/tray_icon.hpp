#pragma once
// The notification-area icon: "Open", "Sign Out", "Quit", and the click toggle.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "shell/tray.hpp"

typedef struct _AppIndicator AppIndicator;  // NOLINT(bugprone-reserved-identifier): the library's own name

namespace pelgo::shell::gtk {

// Desktops with a StatusNotifier host get an indicator (its menu opens on click, as those
// desktops expect); XEmbed trays get a status icon whose click toggles the main window
// and whose menu opens on the secondary button.
class TrayIcon final : public tray::Icon {
 public:
  // `icon_file` is the PNG shown in the tray.
  TrayIcon(MainWindowControl& main, const std::string& icon_file);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  void click() override;
  void activate(const std::string& id) override;
  // The tooltip, and the indicator's label next to the icon.
  void set_badge(std::uint64_t count) override;
  const std::string& tooltip() const override { return tooltip_; }

 private:
  GtkWidget* build_menu();

  MainWindowControl& main_;
  GtkWidget* menu_ = nullptr;
  AppIndicator* indicator_ = nullptr;
  GObject* status_icon_ = nullptr;
  std::string tooltip_ = tray::kTooltip;
};

}  // namespace pelgo::shell::gtk

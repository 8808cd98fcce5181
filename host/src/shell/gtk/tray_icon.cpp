#include "shell/gtk/tray_icon.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "app/config.hpp"

namespace pelgo::shell::gtk {

TrayIcon::TrayIcon(MainWindowControl& main, const std::string& icon_dir) : main_(main) {
  indicator_ = app_indicator_new_with_path(std::string(config::kIdentifier).c_str(), "pelgo-tray",
                                           APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str());
  app_indicator_set_title(indicator_, tray::kTooltip);
  GtkWidget* menu = gtk_menu_new();
  for (auto [id, label] : {std::pair{"open", "Open"}, {"sign_out", "Sign Out"}, {"quit", "Quit"}}) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    g_object_set_data(G_OBJECT(item), "pelgo-tray-id", const_cast<char*>(id));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer self) {
                       static_cast<TrayIcon*>(self)->activate(
                           static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "pelgo-tray-id")));
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // The indicator opens its menu on the primary button; its only click notice for the icon
  // itself is the secondary activation of a target item, so a hidden item carries the toggle.
  GtkWidget* toggle = gtk_menu_item_new_with_label(tray::kTooltip);
  gtk_widget_set_no_show_all(toggle, TRUE);
  g_signal_connect(toggle, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) { static_cast<TrayIcon*>(self)->click(); }),
                   this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), toggle);
  gtk_widget_show_all(menu);
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  app_indicator_set_secondary_activate_target(indicator_, toggle);
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

TrayIcon::~TrayIcon() {
  if (indicator_) {
    g_signal_handlers_disconnect_by_data(indicator_, this);
    g_object_unref(indicator_);
  }
}

void TrayIcon::click() { tray::on_click(main_); }
void TrayIcon::activate(const std::string& id) { tray::on_menu_item(main_, id); }

}  // namespace pelgo::shell::gtk

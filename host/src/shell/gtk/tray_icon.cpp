/*
 * Puts the program in the notification area, as an indicator where the session bus has a
 * StatusNotifier watcher and as a GtkStatusIcon elsewhere. The constructor builds one menu and
 * then sets either indicator_ or status_icon_, never both; badge updates and clean-up act on
 * whichever is set. Clicks on the status icon and choices from the menu end in the shared tray
 * functions, which act on the main window.
 */
#include "shell/gtk/tray_icon.hpp"

#include <libayatana-appindicator/app-indicator.h>

#include <filesystem>

#include "core/config.hpp"

namespace pelgo::shell::gtk {
namespace {

// A missing bus, a failed call or no reply within 2000 ms all count as no watcher, which leads to
// the status icon. The call blocks, so it can hold up the constructor for that long.
bool has_status_notifier_host() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
      2000, nullptr, nullptr);
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return owned;
}

}  // namespace

TrayIcon::TrayIcon(MainWindowControl& main, const std::string& icon_file) : main_(main) {
  menu_ = build_menu();
  // A new widget's reference is floating; sinking it makes the menu ours whichever kind of icon
  // uses it, and the destructor releases it.
  g_object_ref_sink(menu_);
  // The indicator takes an icon name and a directory to look in, not a file:
  // "/x/icons/pelgo-tray.png" becomes the name "pelgo-tray" and the directory "/x/icons".
  std::filesystem::path icon(icon_file);
  if (has_status_notifier_host()) {
    indicator_ =
        app_indicator_new_with_path(std::string(config::kIdentifier).c_str(), icon.stem().c_str(),
                                    APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon.parent_path().c_str());
    app_indicator_set_title(indicator_, tray::kTooltip);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    return;
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon* status = gtk_status_icon_new_from_file(icon_file.c_str());
  gtk_status_icon_set_tooltip_text(status, tray::kTooltip);
  gtk_status_icon_set_title(status, tray::kTooltip);
  g_signal_connect(status, "activate",
                   G_CALLBACK(+[](GtkStatusIcon*, gpointer self) { static_cast<TrayIcon*>(self)->click(); }),
                   this);
  // The null event makes GTK take the event being handled, which tells it where the pointer is.
  g_signal_connect(status, "popup-menu", G_CALLBACK(+[](GtkStatusIcon*, guint, guint, gpointer self) {
                     gtk_menu_popup_at_pointer(GTK_MENU(static_cast<TrayIcon*>(self)->menu_), nullptr);
                   }),
                   this);
  gtk_status_icon_set_visible(status, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  status_icon_ = G_OBJECT(status);
}

TrayIcon::~TrayIcon() {
  // The icon that was not made is null and is skipped. Handlers carrying this object are
  // disconnected before the unref, since someone else may still hold a reference and keep the icon
  // alive.
  for (GObject* o : {G_OBJECT(indicator_), status_icon_}) {
    if (!o) continue;
    g_signal_handlers_disconnect_by_data(o, this);
    g_object_unref(o);
  }
  g_object_unref(menu_);
}

GtkWidget* TrayIcon::build_menu() {
  GtkWidget* menu = gtk_menu_new();
  for (auto [id, label] : {std::pair{"open", "Open"}, {"sign_out", "Sign Out"}, {"quit", "Quit"}}) {
    GtkWidget* item = gtk_menu_item_new_with_label(label);
    // Stores the bare pointer without a copy or a free function, which works because the ids are
    // string literals and live as long as the program.
    g_object_set_data(G_OBJECT(item), "pelgo-tray-id", const_cast<char*>(id));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer self) {
                       static_cast<TrayIcon*>(self)->activate(
                           static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "pelgo-tray-id")));
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  // Menu entries start hidden, and without this the menu would open empty.
  gtk_widget_show_all(menu);
  return menu;
}

// A count of 3 puts "3" beside the indicator, and 0 clears the label. A status icon has no label,
// so there the count can show only through the tooltip.
void TrayIcon::set_badge(std::uint64_t count) {
  tooltip_ = tray::tooltip(count);
  if (indicator_) {
    app_indicator_set_title(indicator_, tooltip_.c_str());
    app_indicator_set_label(indicator_, count ? std::to_string(count).c_str() : "", "");
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  if (status_icon_) gtk_status_icon_set_tooltip_text(GTK_STATUS_ICON(status_icon_), tooltip_.c_str());
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void TrayIcon::click() { tray::on_click(main_); }
void TrayIcon::activate(const std::string& id) { tray::on_menu_item(main_, id); }

}  // namespace pelgo::shell::gtk

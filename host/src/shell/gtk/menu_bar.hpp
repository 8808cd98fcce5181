#pragma once
// GTK menu bar built from the application menu table.
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "shell/menu.hpp"

namespace pelgo::shell::gtk {

struct MenuBar {
  GtkWidget* widget = nullptr;
  std::map<std::string, GtkWidget*> custom_items;  // by id, so tests can activate the real widgets
};

// `on_item` receives every activated item; its accelerators are added to `accel`.
// Standard items the platform does not offer (Services, Hide, Hide Others, Show All) are left out.
MenuBar build_menu_bar(GtkAccelGroup* accel, std::function<void(const menu::Item&)> on_item);

// "CmdOrCtrl+K" → GDK key and modifiers; false for an empty or unknown accelerator.
bool parse_accelerator(const std::string& text, guint* key, GdkModifierType* mods);

}  // namespace pelgo::shell::gtk

#pragma once
// Test entry points for a program started with --automation: they drive the real menu
// widgets and tray handlers, answer native dialogs and drop files on windows, so end-to-end
// tests exercise the same paths as a user. e2e/README.md describes each.
#include <functional>
#include <string>

#include "core/registry.hpp"
#include "shell/dialog_script.hpp"
#include "shell/gtk/tray_icon.hpp"
#include "shell/gtk/window_manager.hpp"

namespace pelgo::shell::gtk {

// Finds the real menu item widget with this id in the window with this label.
using MenuItemLookup = std::function<GtkWidget*(const std::string& label, const std::string& id)>;

void add_automation_services(Registry& shell, WindowManager& windows, TrayIcon& tray, MenuItemLookup menu_item,
                             DialogScript& dialogs);

}  // namespace pelgo::shell::gtk

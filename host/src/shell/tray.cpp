/*
 * Maps tray clicks and menu ids to main window operations and builds the tooltip text.
 */
#include "shell/tray.hpp"

namespace pelgo::tray {

std::string tooltip(std::uint64_t badge) {
  return badge == 0 ? std::string(kTooltip) : std::string(kTooltip) + " (" + std::to_string(badge) + ")";
}

void on_click(MainWindowControl& main) {
  if (!main.exists()) return;
  if (main.visible())
    main.hide();
  else
    main.show_and_focus();
}

void on_menu_item(MainWindowControl& main, const std::string& id) {
  // Handled before the existence check, so the program can be quit even when there is no main
  // window.
  if (id == "quit") {
    main.quit();
    return;
  }
  if (!main.exists()) return;
  if (id == "open") {
    main.show_and_focus();
  } else if (id == "sign_out") {
    main.emit("tray-sign-out");
    main.show_and_focus();
  }
}

}  // namespace pelgo::tray

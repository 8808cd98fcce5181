/*
 * Holds the menu as a table built once, and translates the ids of its custom items into events.
 * The two are tied by id strings alone, so a custom item added to the table sends nothing until
 * events_for knows its id.
 */
#include "shell/menu.hpp"

#include "core/config.hpp"

namespace pelgo::menu {
namespace {

Item custom(std::string id, std::string label, std::string accel = "") {
  return Item{Kind::Custom, std::move(id), std::move(label), std::move(accel)};
}
// The id stays empty, for which events_for returns no events.
Item standard(Kind k, std::string label = "") { return Item{k, "", std::move(label), ""}; }
Item separator() { return standard(Kind::Separator); }

}  // namespace

const std::vector<Submenu>& application_menu() {
  static const std::vector<Submenu> menu = {
      {std::string(config::kProductName),
       {standard(Kind::About, "About " + std::string(config::kProductName)), separator(),
        custom("preferences", "Settings…", "CmdOrCtrl+,"), separator(), standard(Kind::Services), separator(),
        standard(Kind::Hide), standard(Kind::HideOthers), standard(Kind::ShowAll), separator(),
        custom("menu_sign_out", "Sign Out"), separator(), standard(Kind::Quit)}},
      {"File", {standard(Kind::CloseWindow)}},
      {"Edit",
       {standard(Kind::Undo), standard(Kind::Redo), separator(), standard(Kind::Cut), standard(Kind::Copy),
        standard(Kind::Paste), standard(Kind::SelectAll)}},
      {"View",
       {custom("command_palette", "Command Palette…", "CmdOrCtrl+K"), separator(),
        custom("nav_selections", "Collections", "CmdOrCtrl+1"),
        custom("nav_collaboration", "Bookings", "CmdOrCtrl+2"),
        custom("nav_clients", "People", "CmdOrCtrl+3"), custom("nav_money", "Money", "CmdOrCtrl+4"),
        custom("nav_album", "Photo Album", "CmdOrCtrl+5"), separator(),
        custom("reload", "Reload", "CmdOrCtrl+R"), standard(Kind::FullScreen)}},
      {"Window",
       {standard(Kind::Minimize), standard(Kind::Maximize), separator(), standard(Kind::CloseWindow)}},
  };
  return menu;
}

std::vector<std::pair<std::string, nlohmann::json>> events_for(const std::string& id) {
  using nlohmann::json;
  if (id == "preferences") return {{"menu-preferences", nullptr}};
  if (id == "menu_sign_out") return {{"menu-sign-out", nullptr}, {"tray-sign-out", nullptr}};
  if (id == "reload") return {{"menu-reload", nullptr}};
  if (id == "command_palette") return {{"menu-command-palette", nullptr}};
  static const char* const kSectionPrefix = "nav_";
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (id.rfind(kSectionPrefix, 0) == 0) {
    // The 4 is the length of the prefix: "nav_money" leaves "money" and sends menu-navigate with
    // that string as payload, while "nav_other" matches no section and falls through to the empty
    // list.
    const std::string section = id.substr(4);
    for (const char* s : {"selections", "collaboration", "clients", "money", "album"})
      if (section == s) return {{"menu-navigate", json(section)}};
  }
  return {};
}

}  // namespace pelgo::menu

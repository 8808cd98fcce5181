#pragma once
// The application menu as data: the platform layer builds widgets from it, and item ids map
// to the events the interface receives.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pelgo::menu {

// Standard items act by themselves; custom items carry an id that sends events.
enum class Kind {
  Custom,
  Separator,
  About,
  Services,
  Hide,
  HideOthers,
  ShowAll,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  FullScreen,
  Minimize,
  Maximize,
};

struct Item {
  Kind kind = Kind::Custom;
  std::string id;           // custom items only
  std::string label;        // empty: the platform's standard label
  std::string accelerator;  // "CmdOrCtrl+K" form; empty: none
};

struct Submenu {
  std::string title;
  std::vector<Item> items;
};

const std::vector<Submenu>& application_menu();

// The events (name, payload) a menu item id sends, in order; unknown ids send nothing.
std::vector<std::pair<std::string, nlohmann::json>> events_for(const std::string& id);

}  // namespace pelgo::menu

/*
 * Checks the application menu, the tray and the content security policy without a window system.
 * Menu ids are looked up twice, in the table that application_menu returns and in events_for, and
 * the tests hold the two together. Tray actions work through MainWindowControl, which a logging
 * fake stands in for.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/config.hpp"
#include "shell/menu.hpp"
#include "shell/tray.hpp"

namespace pelgo {
namespace {

TEST(MenuTest, EveryCustomItemSendsItsEventsAndUnknownIdsNothing) {
  using nlohmann::json;
  using Events = std::vector<std::pair<std::string, json>>;
  EXPECT_EQ(menu::events_for("preferences"), (Events{{"menu-preferences", nullptr}}));
  // One item, two events, in this order: the menu's own and the one that the tray's sign-out also
  // emits.
  EXPECT_EQ(menu::events_for("menu_sign_out"),
            (Events{{"menu-sign-out", nullptr}, {"tray-sign-out", nullptr}}));
  EXPECT_EQ(menu::events_for("reload"), (Events{{"menu-reload", nullptr}}));
  EXPECT_EQ(menu::events_for("command_palette"), (Events{{"menu-command-palette", nullptr}}));
  // The navigation items share one event and differ only in its payload, which is the id without
  // `nav_`.
  EXPECT_EQ(menu::events_for("nav_selections"), (Events{{"menu-navigate", "selections"}}));
  EXPECT_EQ(menu::events_for("nav_collaboration"), (Events{{"menu-navigate", "collaboration"}}));
  EXPECT_EQ(menu::events_for("nav_clients"), (Events{{"menu-navigate", "clients"}}));
  EXPECT_EQ(menu::events_for("nav_money"), (Events{{"menu-navigate", "money"}}));
  EXPECT_EQ(menu::events_for("nav_album"), (Events{{"menu-navigate", "album"}}));
  // The prefix alone is not enough: `nav_` and `nav_other` send nothing, and case counts. `quit`,
  // `sign_out` and `open` are ids that the tray handles, not the menu.
  for (const char* id : {"nav_", "nav_other", "NAV_MONEY", "quit", "sign_out", "", "open"})
    EXPECT_TRUE(menu::events_for(id).empty()) << id;
}

TEST(MenuTest, TheMenuTableHasEveryIdLabelAndAccelerator) {
  struct Expected {
    const char* id;
    const char* label;
    const char* accel;
    const char* submenu;
  } expected[] = {
      {"preferences", "Settings…", "CmdOrCtrl+,", "Pelgo"},
      {"menu_sign_out", "Sign Out", "", "Pelgo"},
      {"command_palette", "Command Palette…", "CmdOrCtrl+K", "View"},
      {"nav_selections", "Collections", "CmdOrCtrl+1", "View"},
      {"nav_collaboration", "Bookings", "CmdOrCtrl+2", "View"},
      {"nav_clients", "People", "CmdOrCtrl+3", "View"},
      {"nav_money", "Money", "CmdOrCtrl+4", "View"},
      {"nav_album", "Photo Album", "CmdOrCtrl+5", "View"},
      {"reload", "Reload", "CmdOrCtrl+R", "View"},
  };
  std::vector<std::string> titles;
  std::set<std::string> ids;
  for (const auto& sub : menu::application_menu()) {
    titles.push_back(sub.title);
    for (const auto& item : sub.items) {
      // Items of other kinds carry no id of ours to check.
      if (item.kind != menu::Kind::Custom) continue;
      ids.insert(item.id);
      bool found = false;
      for (const auto& e : expected)
        if (item.id == e.id) {
          found = true;
          EXPECT_EQ(item.label, e.label);
          EXPECT_EQ(item.accelerator, e.accel);
          EXPECT_EQ(sub.title, e.submenu);
          EXPECT_FALSE(menu::events_for(item.id).empty());
        }
      // Each custom id must be in the expected table. Together with the equal count below, this
      // means that none is missing either: nine ids found, nine expected.
      EXPECT_TRUE(found) << item.id;
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Pelgo", "File", "Edit", "View", "Window"}));
  EXPECT_EQ(ids.size(), std::size(expected));
  // This item is not a custom one, or the loop above would have reported its id as unexpected; its
  // label is therefore checked here.
  EXPECT_EQ(menu::application_menu().front().items.front().label, "About Pelgo");
}

// show_and_focus and hide change `shown` as well as the log, so that the next click sees the
// result of the last one.
class FakeMain : public MainWindowControl {
 public:
  bool present = true;
  bool shown = true;
  std::vector<std::string> log;
  bool exists() const override { return present; }
  bool visible() const override { return shown; }
  void show_and_focus() override {
    shown = true;
    log.push_back("show");
  }
  void hide() override {
    shown = false;
    log.push_back("hide");
  }
  void emit(const std::string& event) override { log.push_back("emit " + event); }
  void quit() override { log.push_back("quit"); }
};

// The fake starts visible, so the first click hides it, the second shows it and the third hides it
// again.
TEST(TrayTest, ClicksToggleTheMainWindow) {
  FakeMain main;
  tray::on_click(main);
  tray::on_click(main);
  tray::on_click(main);
  EXPECT_EQ(main.log, (std::vector<std::string>{"hide", "show", "hide"}));
}

TEST(TrayTest, MenuItemsActOnTheMainWindowAndNothingWithoutOne) {
  FakeMain main;
  main.shown = false;
  tray::on_menu_item(main, "sign_out");
  tray::on_menu_item(main, "open");
  tray::on_menu_item(main, "unknown");
  // The event is emitted before the window is shown. The second show is logged although the first
  // already made the window visible, so the call is made whatever the current state.
  EXPECT_EQ(main.log, (std::vector<std::string>{"emit tray-sign-out", "show", "show"}));

  // Without a main window, opening, signing out and clicking leave no trace in the log; quitting
  // must still work.
  FakeMain gone;
  gone.present = false;
  for (const char* id : {"open", "sign_out"}) tray::on_menu_item(gone, id);
  tray::on_click(gone);
  tray::on_menu_item(gone, "quit");
  EXPECT_EQ(gone.log, (std::vector<std::string>{"quit"}));
}

}  // namespace
}  // namespace pelgo

namespace pelgo {
namespace {

TEST(ContentPolicyTest, LoopbackServiceOriginsAreAddedToImagesAndMediaOnly) {
  // An https origin and an empty entry leave the default policy as it is.
  EXPECT_EQ(config::content_security_policy({"https://api.pelgo.app", ""}), config::kContentSecurityPolicy);
  EXPECT_EQ(
      config::content_security_policy({"http://127.0.0.1:5123", "http://127.0.0.1:5123/img", "http://x';y"}),
      "default-src 'self'; img-src 'self' asset: https: data: blob: http://127.0.0.1:5123; "
      "media-src 'self' asset: https: blob: data: http://127.0.0.1:5123; connect-src 'self' http: https:; "
      "style-src 'self' 'unsafe-inline'");
}

}  // namespace
}  // namespace pelgo

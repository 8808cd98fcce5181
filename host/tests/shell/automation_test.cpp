/*
 * Drives the `shell:automation.*` services the way a caller does: by name, with JSON arguments and
 * the label of the calling window. The fixture registers them over a WindowRegistry with fake
 * windows, a fake tray and a dialog script, then opens `main` and `editor` before each test. A
 * test checks both the Outcome that comes back and what the fakes recorded. Nothing here runs the
 * main-thread queue, so every answer must arrive without a turn of the main loop.
 */
#include <gtest/gtest.h>

#include "base/testing/temp_dir.hpp"
#include "fake_windows.hpp"
#include "shell/automation.hpp"
#include "shell/automation_gate.hpp"

namespace pelgo::shell {
namespace {

// Keeps clicks and menu ids in one list, so their relative order can be checked; the badge text
// goes through tray::tooltip rather than being made up here.
class FakeTray final : public tray::Icon {
 public:
  void click() override { actions.push_back("click"); }
  void activate(const std::string& id) override { actions.push_back(id); }
  void set_badge(std::uint64_t count) override { tooltip_ = tray::tooltip(count); }
  const std::string& tooltip() const override { return tooltip_; }

  std::vector<std::string> actions;

 private:
  std::string tooltip_ = tray::kTooltip;
};

class AutomationTest : public ::testing::Test {
 protected:
  AutomationTest() {
    add_automation_services(services, windows, tray, dialogs, main);
    windows.create({"main", "index.html", "Pelgo", 1200, 800, 0, 0, false});
    windows.create({"editor", "index.html#/editor", "Album editor", 900, 700, 0, 0, false});
    // Only `main` gets menu items. The editor's set stays empty, so a menu call that reaches the
    // wrong window is refused instead of passing unnoticed.
    factory.last("main")->menu_ids = {"reload", "preferences"};
  }
  Outcome call(const std::string& name, const Json& args, const std::string& from = "main") {
    return services.call(name, args, CallContext{from});
  }

  // Declaration order matters: `state` needs `dir`, and `windows` is built from `factory`, `state`
  // and `main`. The constructor body registers services over members that all exist by then, and
  // `services` is destroyed first.
  pelgo::testing::TempDir dir;
  WindowStateFile state{dir / ".window-state.json"};
  testing::FakeWindowFactory factory;
  testing::QueuedMainThread main;
  WindowRegistry windows{factory, state, main};
  FakeTray tray;
  DialogScript dialogs;
  Registry services;
};

// Ties the gate's list to the registrations: a name listed in kAutomationServices without a
// handler fails here.
TEST_F(AutomationTest, EveryGatedNameIsAnswered) {
  for (auto name : kAutomationServices) EXPECT_TRUE(services.has(std::string(name))) << name;
}

TEST_F(AutomationTest, MenuItemsAreActivatedInTheCallersWindowOrTheNamedOne) {
  EXPECT_TRUE(call("shell:automation.menu", {{"id", "reload"}}).ok);
  EXPECT_TRUE(call("shell:automation.menu", {{"id", "preferences"}, {"label", "main"}}, "editor").ok);
  EXPECT_TRUE(call("shell:automation.menu", {{"id", "reload"}}, "").ok);  // `pelgo invoke`: the main window
  // All three calls landed in `main`, in call order, including the one made from the editor,
  // because an explicit `label` wins over the caller.
  EXPECT_EQ(factory.last("main")->activated, (std::vector<std::string>{"reload", "preferences", "reload"}));
  struct Case {
    Json args;
    std::string from, error;
  } refused[] = {
      {{{"id", "reload"}}, "editor", "no menu item 'reload' in window 'editor'"},
      {{{"id", "quit_everything"}}, "main", "no menu item 'quit_everything' in window 'main'"},
      {{{"id", "reload"}, {"label", "gone"}}, "main", "no menu item 'reload' in window 'gone'"},
  };
  // A label without a window is refused in the same words as a missing item, so the message names
  // the window that was looked for, not the caller.
  for (const auto& c : refused)
    EXPECT_EQ(call("shell:automation.menu", c.args, c.from).error(), c.error) << c.args;
}

TEST_F(AutomationTest, TrayActionsRunAndReportTheMainWindowWithTheTooltip) {
  tray.set_badge(3);
  // The window was created at x 0, so reading back 40 shows that the report comes from the live
  // window and not from its creation options.
  factory.last("main")->geometry_ref().x = 40;
  Outcome inspected = call("shell:automation.tray", {{"action", "inspect"}});
  ASSERT_TRUE(inspected.ok) << inspected.value;
  // FakeWindow starts hidden, so `visible` true means it has been shown since it was made.
  EXPECT_EQ(inspected.value, (Json{{"label", "main"},
                                   {"visible", true},
                                   {"maximized", false},
                                   {"x", 40},
                                   {"y", 0},
                                   {"width", 1200},
                                   {"height", 800},
                                   {"title", "Pelgo"},
                                   {"tooltip", "Pelgo (3)"}}));
  for (const char* action : {"click", "open", "sign_out"})
    EXPECT_TRUE(call("shell:automation.tray", {{"action", action}}).ok);
  // The exact list also shows that the earlier `inspect` neither clicked nor activated anything.
  EXPECT_EQ(tray.actions, (std::vector<std::string>{"click", "open", "sign_out"}));

  // With the window gone, both services give null as their value. The fake may be destroyed by
  // now, so factory.last("main") must not be dereferenced after this.
  windows.close("main");
  EXPECT_EQ(call("shell:automation.tray", {{"action", "inspect"}}).value, nullptr);
  EXPECT_EQ(call("shell:automation.window", {{"label", "editor"}}).value["title"], "Album editor");
  EXPECT_EQ(call("shell:automation.window", {{"label", "main"}}).value, nullptr);
}

TEST_F(AutomationTest, DropsNeedAbsolutePathsAndAWholePosition) {
  EXPECT_TRUE(call("shell:automation.drop", {{"paths", {"/tmp/a.jpg", "/tmp/shoot"}}}).ok);
  EXPECT_TRUE(
      call("shell:automation.drop", {{"paths", {"/tmp/b.jpg"}}, {"position", {{"x", 5}, {"y", 9}}}}, "editor")
          .ok);
  // A null `position` counts as none given, and `label` redirects the drop away from the calling
  // `main`.
  EXPECT_TRUE(
      call("shell:automation.drop", {{"paths", {"/tmp/c.jpg"}}, {"label", "editor"}, {"position", nullptr}})
          .ok);
  using Drop = std::pair<std::vector<std::string>, std::optional<std::pair<int, int>>>;
  EXPECT_EQ(factory.last("main")->drops, (std::vector<Drop>{{{"/tmp/a.jpg", "/tmp/shoot"}, std::nullopt}}));
  EXPECT_EQ(factory.last("editor")->drops,
            (std::vector<Drop>{{{"/tmp/b.jpg"}, std::pair{5, 9}}, {{"/tmp/c.jpg"}, std::nullopt}}));

  struct Case {
    Json args;
    std::string error;
  } refused[] = {
      {{{"paths", Json::array()}}, "`paths` must name at least one file or folder"},
      {{{"paths", {"/tmp/a.jpg", "relative/b.jpg"}}}, "'relative/b.jpg' is not an absolute path"},
      {{{"paths", {"/tmp/a.jpg"}}, {"position", {{"x", 1.5}, {"y", 2}}}},
       "`position` is an object with whole numbers `x` and `y`"},
      {{{"paths", {"/tmp/a.jpg"}}, {"position", {1, 2}}},
       "`position` is an object with whole numbers `x` and `y`"},
      {{{"paths", {"/tmp/a.jpg"}}, {"label", "gone"}}, "no window 'gone'"},
  };
  // One relative path refuses the whole drop, even next to a valid one; the size check below
  // proves that nothing was delivered in part.
  for (const auto& c : refused) EXPECT_EQ(call("shell:automation.drop", c.args).error(), c.error) << c.args;
  EXPECT_EQ(factory.last("main")->drops.size(), 1u);
}

TEST_F(AutomationTest, DialogAnswersQueueForTheDialogsThatOpen) {
  EXPECT_EQ(
      call("shell:automation.dialog.answer", {{"answer", {{"kind", "open"}, {"paths", {"/tmp/a.jpg"}}}}})
          .value,
      1);
  // The value is the number of answers now waiting, so the second push gives 2.
  EXPECT_EQ(call("shell:automation.dialog.answer", {{"answer", {{"kind", "cancel"}}}}).value, 2);
  EXPECT_FALSE(call("shell:automation.dialog.answer", {{"answer", {{"kind", "juggle"}}}}).ok);
  EXPECT_EQ(dialogs.take(DialogAnswer::Kind::Open)->paths, (std::vector<std::string>{"/tmp/a.jpg"}));
  // Two were queued, the refused `juggle` added none and the open dialog took one, which leaves
  // the cancel.
  EXPECT_EQ(dialogs.waiting(), 1u);
}

}  // namespace
}  // namespace pelgo::shell

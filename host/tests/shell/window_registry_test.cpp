/*
 * Drives WindowRegistry with fake windows and a queue that stands for the main thread. A test
 * creates windows through the registry, fetches the fake behind a label with factory.last and
 * inspects it or fires its handlers. Work meant for the main thread waits in the queue until
 * run_pending or run_next, so the state before and after can be compared. Geometry is kept in a
 * WindowStateFile in a temporary folder. Fakes are held by shared_ptr, and a test must drop its
 * own pointer before it can tell whether a window was destroyed.
 */
#include <gtest/gtest.h>

#include "base/testing/temp_dir.hpp"
#include "fake_windows.hpp"
#include "shell/window_registry.hpp"

namespace pelgo::shell {
namespace {

using testing::FakeWindow;

// The size of 1200 by 800 differs from the sizes that the tests save or set, so a remembered value
// can be told from this default.
WindowOptions options_for(const std::string& label) {
  return {label, "index.html", "Pelgo", 1200, 800, 0, 0, false};
}

// The registry is built from the three members above it and so must be declared last. It is then
// also destroyed first, while they still exist.
class WindowRegistryTest : public ::testing::Test {
 protected:
  pelgo::testing::TempDir dir;
  WindowStateFile state{dir / ".window-state.json"};
  testing::FakeWindowFactory factory;
  testing::QueuedMainThread main;
  WindowRegistry windows{factory, state, main};
};

TEST_F(WindowRegistryTest, ANewWindowTakesItsRememberedGeometryAndStaysHiddenIfItWasHidden) {
  struct Case {
    const char* name;
    std::optional<WindowGeometry> saved;
    bool show;
    bool restored, shown;
  } cases[] = {
      {"nothing remembered", std::nullopt, true, false, true},
      {"remembered visible", WindowGeometry{10, 20, 900, 700, true, true, true, false}, true, true, true},
      {"remembered hidden (in the tray)", WindowGeometry{10, 20, 900, 700, false, false, true, false}, true,
       true, false},
      {"asked to start hidden", WindowGeometry{10, 20, 900, 700, false, true, true, false}, false, true,
       false},
  };
  // Each case has its own label, so geometry saved for one cannot leak into the next. A window is
  // shown only if the caller asks for it and the saved geometry, if there is one, was visible.
  // With show true and a saved hidden state the result is hidden, and with show false it is hidden
  // too.
  for (const auto& c : cases) {
    const std::string label = std::string("w-") + c.name;
    if (c.saved) state.put(label, *c.saved);
    windows.create(options_for(label), c.show);
    auto w = factory.last(label);
    ASSERT_TRUE(w) << c.name;
    EXPECT_EQ(w->restored, c.restored) << c.name;
    EXPECT_EQ(w->visible(), c.shown) << c.name;
    if (c.saved) {
      // 900 can only come from the saved geometry, since the options ask for 1200.
      EXPECT_EQ(w->geometry().width, 900) << c.name;
    }
  }
}

TEST_F(WindowRegistryTest, WindowsAreRememberedWhenClosedReplacedOrSavedAndDroppedWhenTheUserClosesThem) {
  windows.create(options_for("main"));
  windows.create(options_for("editor"));
  auto first_main = factory.last("main");
  // This changes the fake without telling the registry, which must therefore read the geometry at
  // the moment it replaces, saves or closes a window.
  first_main->geometry_ref().width = 1000;

  // A second window of a label replaces the first, which is remembered and destroyed.
  windows.create(options_for("main"));
  EXPECT_EQ(state.get("main")->width, 1000);
  EXPECT_EQ(factory.last("main").get(), windows.find("main"));
  // first_main is still held here, so the new window cannot have been given the same address and
  // the comparison means something.
  EXPECT_NE(first_main.get(), windows.find("main"));
  first_main.reset();
  // Labels come out sorted: "editor" is first although "main" was created before it.
  EXPECT_EQ(windows.labels(), (std::vector<std::string>{"editor", "main"}));

  factory.last("editor")->geometry_ref().height = 333;
  factory.last("main")->geometry_ref().x = 77;
  // Saving writes the geometry of both windows and leaves them open.
  windows.save_all();
  EXPECT_EQ(state.get("editor")->height, 333);
  EXPECT_EQ(state.get("main")->x, 77);
  // A file written by one program run is what the next reads.
  EXPECT_EQ(WindowStateFile(state.file()).get("main")->x, 77);

  windows.close("editor");
  EXPECT_EQ(windows.find("editor"), nullptr);
  windows.close("editor");  // closing what is gone is nothing

  // Closed by the user: remembered at once, dropped once the native window has finished.
  auto main_window = factory.last("main");
  main_window->geometry_ref().y = 55;
  main_window->close_by_user();
  EXPECT_EQ(state.get("main")->y, 55);
  EXPECT_EQ(windows.find("main"), nullptr);
  EXPECT_TRUE(windows.labels().empty());
  // A weak_ptr watches the window without keeping it alive. Once main_window is reset, only the
  // registry's pending work can still own it, and running the queue must let it go. Destroying it
  // earlier would pull the window away while its own close handler is running.
  std::weak_ptr<FakeWindow> gone = main_window;
  main_window.reset();
  EXPECT_FALSE(gone.expired());  // still finishing its close
  main.run_pending();
  EXPECT_TRUE(gone.expired());
}

// Both windows carry the label "main", so the label alone cannot decide what to drop. The registry
// has to notice that the window being closed is no longer the one it holds.
TEST_F(WindowRegistryTest, ALateCloseOfAReplacedWindowLeavesItsSuccessorOpen) {
  windows.create(options_for("main"));
  auto old_window = factory.last("main");
  windows.create(options_for("main"));
  old_window->close_by_user();
  EXPECT_EQ(windows.find("main"), factory.last("main").get());
}

TEST_F(WindowRegistryTest, WindowActionsReachTheWindowAndUnknownOnesAreRefused) {
  windows.create(options_for("main"));
  auto w = factory.last("main");
  // The order matters, because the cases act on one window in turn. The second "hide" makes sure
  // that "focus" really has to show the window, and "maximize" gives "unmaximize" something to
  // undo. In the last case the "fullscreen" argument is missing, which counts as false and ends
  // the mode set just before.
  struct Case {
    const char* action;
    Json args;
    std::function<bool(const FakeWindow&)> done;
  } cases[] = {
      {"hide", {}, [](const FakeWindow& f) { return !f.visible(); }},
      {"show", {}, [](const FakeWindow& f) { return f.visible(); }},
      {"hide", {}, [](const FakeWindow& f) { return !f.visible(); }},
      {"focus", {}, [](const FakeWindow& f) { return f.visible(); }},
      {"minimize", {}, [](const FakeWindow& f) { return f.minimized; }},
      {"maximize", {}, [](const FakeWindow& f) { return f.maximized(); }},
      {"unmaximize", {}, [](const FakeWindow& f) { return !f.maximized(); }},
      {"setTitle", {{"title", "Invoices"}}, [](const FakeWindow& f) { return f.title() == "Invoices"; }},
      {"setFullscreen", {{"fullscreen", true}}, [](const FakeWindow& f) { return f.geometry().fullscreen; }},
      {"setFullscreen", Json::object(), [](const FakeWindow& f) { return !f.geometry().fullscreen; }},
  };
  for (const auto& c : cases) {
    windows.act("main", c.action, c.args);
    EXPECT_TRUE(c.done(*w)) << c.action << " " << c.args.dump();
  }
  // An unknown action on an open window and a known action on an unknown label end in the same
  // type of exception.
  EXPECT_THROW(windows.act("main", "explode", {}), PlatformError);
  EXPECT_THROW(windows.act("nowhere", "show", {}), PlatformError);
}

TEST_F(WindowRegistryTest, EventsGoToTheirWindowOnTheMainThreadAndAreDroppedForClosedOnes) {
  windows.create(options_for("main"));
  windows.create(options_for("editor"));
  auto main_window = factory.last("main");
  auto editor = factory.last("editor");
  windows.emit_to("editor", "saved", {{"id", 1}});
  // Sending to a label that has no window is not an error; the event is simply dropped.
  windows.emit_to("gone", "saved", nullptr);
  EXPECT_TRUE(editor->scripts.empty());  // nothing until the main loop turns
  main.run_pending();
  ASSERT_EQ(editor->scripts.size(), 1u);
  EXPECT_NE(editor->scripts[0].find(R"("saved",{"id":1})"), std::string::npos) << editor->scripts[0];
  EXPECT_TRUE(main_window->scripts.empty());

  // The broadcast is queued while both windows are open, and "editor" closes before the queue
  // runs. Its script count stays at 1, so the window is looked up on delivery, not on sending. The
  // test's own pointer keeps the fake readable after the close.
  windows.broadcast("menu-navigate", "money");
  windows.close("editor");
  main.run_pending();
  EXPECT_EQ(main_window->scripts.size(), 1u);
  EXPECT_EQ(editor->scripts.size(), 1u);
}

TEST_F(WindowRegistryTest, BridgeCallsRunOnTheCommandPoolAndAnswerTheWindowThatAsked) {
  Registry commands, shell;
  commands.add("test:echo", [](const Args& a, const CallContext& ctx) -> Json {
    return {{"window", ctx.window}, {"got", a.get<std::int64_t>("n")}};
  });
  Dispatcher dispatcher(commands, shell);
  windows.set_dispatcher(&dispatcher);
  windows.create(options_for("main"));
  auto w = factory.last("main");

  // The answer comes back as a task for the main thread, so scripts grows only after run_next. The
  // script repeats the call's number, then a success flag, then the result: 7, true and the
  // object. Object keys are sorted, which puts "got" before "window" although the command wrote
  // them the other way round.
  w->handlers.call("main", BridgeCall{7, "test:echo", {{"n", 3}}});
  main.run_next();
  ASSERT_EQ(w->scripts.size(), 1u);
  EXPECT_NE(w->scripts[0].find(R"(__resolve(7,true,{"got":3,"window":"main"}))"), std::string::npos)
      << w->scripts[0];

  // A command that does not exist is answered too, with the flag false, so that the page is not
  // left waiting for call 8.
  w->handlers.call("main", BridgeCall{8, "test:missing", Json::object()});
  main.run_next();
  ASSERT_EQ(w->scripts.size(), 2u);
  EXPECT_NE(w->scripts[1].find("__resolve(8,false,"), std::string::npos) << w->scripts[1];

  // A window closed while its call runs never gets the answer.
  w->handlers.call("main", BridgeCall{9, "test:echo", {{"n", 4}}});
  // The registry and w are the owners that have to let go here: close() drops one and reset() the
  // other. If the call in flight held a third, the window would live on. run_next then runs the
  // late answer, which must cope with the window being gone.
  std::weak_ptr<FakeWindow> asked = w;
  windows.close("main");
  w.reset();
  EXPECT_TRUE(asked.expired());  // the call in flight does not keep it
  main.run_next();
}

TEST_F(WindowRegistryTest, MenuItemsOfEveryWindowReachTheHandlerWithTheirWindow) {
  std::vector<std::pair<std::string, std::string>> seen;
  windows.set_menu_handler(
      [&](const std::string& label, const menu::Item& item) { seen.emplace_back(label, item.id); });
  windows.create(options_for("editor"));
  // Firing the fake's menu handler takes the place of a click. The label travels with the item, so
  // one handler can serve several windows.
  factory.last("editor")->handlers.menu_item("editor", menu::Item{menu::Kind::Custom, "reload", "", ""});
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"editor", "reload"}}));
}

}  // namespace
}  // namespace pelgo::shell

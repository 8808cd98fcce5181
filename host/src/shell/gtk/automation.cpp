/*
 * Registers the shell commands that let an end-to-end test act on the running GTK program. A
 * handler reads its arguments where it is called, then does its widget work inside run_on_main and
 * returns that lambda's result as the answer; queueing a dialog answer is the exception and
 * touches no widget. Bad arguments and unknown targets end in a CommandError, while a state query
 * for a missing window answers null. The registry keeps the lambdas, so the window manager, tray
 * and dialog script they capture by reference must outlive it.
 */
#include "shell/gtk/automation.hpp"

#include <filesystem>

#include "shell/gtk/main_thread.hpp"

namespace pelgo::shell::gtk {
namespace {

Json window_state(WindowManager& windows, const std::string& label) {
  WebWindow* w = windows.find(label);
  if (!w) return nullptr;
  WindowGeometry g = w->geometry();
  return {{"label", label},   {"visible", w->visible()}, {"maximized", g.maximized},
          {"x", g.x},         {"y", g.y},                {"width", g.width},
          {"height", g.height}, {"title", gtk_window_get_title(w->window())}};
}

std::vector<std::string> drop_paths(const Args& a) {
  auto paths = a.get<std::vector<std::string>>("paths");
  if (paths.empty()) throw CommandError("`paths` must name at least one file or folder");
  // One relative path rejects the whole list, so a drop is never carried out in part.
  for (const auto& p : paths)
    if (!std::filesystem::path(p).is_absolute()) throw CommandError("'" + p + "' is not an absolute path");
  return paths;
}

// Where the drop lands: `position` {x, y} in the page's pixels, else the middle of the page.
std::pair<int, int> drop_position(const Args& a, WebWindow& w) {
  if (auto position = a.opt<Json>("position")) {
    // Indexing a missing key yields null, which fails the integer test, so {"x": 5} alone ends in
    // the error below.
    if (!position->is_object() || !(*position)["x"].is_number_integer() || !(*position)["y"].is_number_integer())
      throw CommandError("`position` is an object with whole numbers `x` and `y`");
    return {(*position)["x"].get<int>(), (*position)["y"].get<int>()};
  }
  GtkWidget* view = GTK_WIDGET(w.view());
  // Integer halves: a view of 801 by 600 gives (400, 300).
  return {gtk_widget_get_allocated_width(view) / 2, gtk_widget_get_allocated_height(view) / 2};
}

}  // namespace

void add_automation_services(Registry& shell, WindowManager& windows, TrayIcon& tray, MenuItemLookup menu_item,
                             DialogScript& dialogs) {
  shell.add("shell:automation.menu", [&windows, menu_item](const Args& a, const CallContext& ctx) -> Json {
    auto id = a.get<std::string>("id");
    auto label = a.opt<std::string>("label").value_or(ctx.window.empty() ? "main" : ctx.window);
    return run_on_main([&]() -> Json {
      // The window is looked up first because the lookup supplied by desktop.cpp reads raw widget
      // pointers from a map, and an entry there says nothing about whether its window still
      // exists.
      GtkWidget* item = windows.find(label) ? menu_item(label, id) : nullptr;
      if (!item) throw CommandError("no menu item '" + id + "' in window '" + label + "'");
      gtk_menu_item_activate(GTK_MENU_ITEM(item));
      return nullptr;
    });
  });
  shell.add("shell:automation.tray", [&windows, &tray](const Args& a, const CallContext&) -> Json {
    auto action = a.get<std::string>("action");
    return run_on_main([&]() -> Json {
      // "inspect" only reports: the main window's state and the tray's tooltip.
      if (action == "click")
        tray.click();
      else if (action != "inspect")
        tray.activate(action);
      Json state = window_state(windows, "main");
      // Without a main window the state is null, and indexing null would turn it into an object
      // holding just a tooltip.
      if (state.is_object()) state["tooltip"] = tray.tooltip();
      return state;
    });
  });
  shell.add("shell:automation.window", [&windows](const Args& a, const CallContext&) -> Json {
    auto label = a.get<std::string>("label");
    return run_on_main([&] { return window_state(windows, label); });
  });
  // Answers are queued: each native dialog that opens takes the oldest one.
  shell.add("shell:automation.dialog.answer", [&dialogs](const Args& a, const CallContext&) -> Json {
    dialogs.push(DialogScript::parse(a.get<Json>("answer")));
    return static_cast<std::uint64_t>(dialogs.waiting());
  });
  shell.add("shell:automation.drop", [&windows](const Args& a, const CallContext& ctx) -> Json {
    auto paths = drop_paths(a);
    auto label = a.opt<std::string>("label").value_or(ctx.window.empty() ? "main" : ctx.window);
    return run_on_main([&]() -> Json {
      WebWindow* w = windows.find(label);
      if (!w) throw CommandError("no window '" + label + "'");
      auto [x, y] = drop_position(a, *w);
      w->file_drop().perform(paths, x, y);
      return nullptr;
    });
  });
}

}  // namespace pelgo::shell::gtk

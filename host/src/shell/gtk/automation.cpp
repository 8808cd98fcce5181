#include "shell/gtk/automation.hpp"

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

}  // namespace

void add_automation_services(Registry& shell, WindowManager& windows, TrayIcon& tray, MenuItemLookup menu_item) {
  shell.add("shell:automation.menu", [&windows, menu_item](const Args& a, const CallContext& ctx) -> Json {
    auto id = a.get<std::string>("id");
    auto label = a.opt<std::string>("label").value_or(ctx.window.empty() ? "main" : ctx.window);
    return run_on_main([&]() -> Json {
      GtkWidget* item = windows.find(label) ? menu_item(label, id) : nullptr;
      if (!item) throw CommandError("no menu item '" + id + "' in window '" + label + "'");
      gtk_menu_item_activate(GTK_MENU_ITEM(item));
      return nullptr;
    });
  });
  shell.add("shell:automation.tray", [&windows, &tray](const Args& a, const CallContext&) -> Json {
    auto action = a.get<std::string>("action");
    return run_on_main([&]() -> Json {
      if (action == "click")
        tray.click();
      else
        tray.activate(action);
      return window_state(windows, "main");
    });
  });
  shell.add("shell:automation.window", [&windows](const Args& a, const CallContext&) -> Json {
    auto label = a.get<std::string>("label");
    return run_on_main([&] { return window_state(windows, label); });
  });
}

}  // namespace pelgo::shell::gtk

/*
 * Registers shell commands that let a script drive the app: choose menu items, use the tray, read
 * a window's state, answer native dialogs and drop files. Handlers read their arguments first;
 * those that touch windows or the tray then do so inside main.run and pass its result back. They
 * capture the services by reference, so these must outlive the registered commands.
 */
#include "shell/automation.hpp"

#include <filesystem>

namespace pelgo::shell {
namespace {

// An unknown label gives JSON null instead of an error, which lets a caller tell a missing window
// from a hidden one.
Json window_state(WindowRegistry& windows, const std::string& label) {
  Window* w = windows.find(label);
  if (!w) return nullptr;
  WindowGeometry g = w->geometry();
  return {{"label", label}, {"visible", w->visible()}, {"maximized", g.maximized}, {"x", g.x},
          {"y", g.y},       {"width", g.width},        {"height", g.height},       {"title", w->title()}};
}

std::vector<std::string> drop_paths(const Args& a) {
  auto paths = a.get<std::vector<std::string>>("paths");
  if (paths.empty()) throw CommandError("`paths` must name at least one file or folder");
  // One relative path refuses the whole drop; its meaning would depend on the process's current
  // directory.
  for (const auto& p : paths)
    if (!std::filesystem::path(p).is_absolute()) throw CommandError("'" + p + "' is not an absolute path");
  return paths;
}

// Where the drop lands: `position` {x, y} in the page's pixels, else (nullopt) the middle of the page.
std::optional<std::pair<int, int>> drop_position(const Args& a) {
  auto position = a.opt<Json>("position");
  if (!position) return std::nullopt;
  // The object test comes first because the lookups by key need an object. Both numbers must be
  // integers, so x 10 with y 2.5 is refused.
  if (!position->is_object() || !(*position)["x"].is_number_integer() ||
      !(*position)["y"].is_number_integer())
    throw CommandError("`position` is an object with whole numbers `x` and `y`");
  return std::pair{(*position)["x"].get<int>(), (*position)["y"].get<int>()};
}

// An explicit label wins, then the window the call came from, then "main".
std::string target_label(const Args& a, const CallContext& ctx) {
  return a.opt<std::string>("label").value_or(ctx.window.empty() ? "main" : ctx.window);
}

}  // namespace

void add_automation_services(Registry& shell, WindowRegistry& windows, tray::Icon& tray,
                             DialogScript& dialogs, MainThread& main) {
  shell.add("shell:automation.menu", [&windows, &main](const Args& a, const CallContext& ctx) -> Json {
    auto id = a.get<std::string>("id");
    auto label = target_label(a, ctx);
    // The lambda borrows `id` and `label` by reference, which works because run delivers its
    // result before this handler returns.
    return main.run([&]() -> Json {
      Window* w = windows.find(label);
      // A missing window and an unknown item end in the same error, and the lookup result is
      // tested before it is used.
      if (!w || !w->activate_menu_item(id))
        throw CommandError("no menu item '" + id + "' in window '" + label + "'");
      return nullptr;
    });
  });
  shell.add("shell:automation.tray", [&windows, &tray, &main](const Args& a, const CallContext&) -> Json {
    auto action = a.get<std::string>("action");
    return main.run([&]() -> Json {
      // "inspect" only reports: the main window's state and the tray's tooltip.
      if (action == "click")
        tray.click();
      else if (action != "inspect")
        tray.activate(action);
      // Read after the action and in the same main.run call, so the reply shows the state the
      // action left behind.
      Json state = window_state(windows, "main");
      // Without a main window the state is null, and it stays null instead of becoming an object
      // that holds just a tooltip.
      if (state.is_object()) state["tooltip"] = tray.tooltip();
      return state;
    });
  });
  shell.add("shell:automation.window", [&windows, &main](const Args& a, const CallContext&) -> Json {
    auto label = a.get<std::string>("label");
    return main.run([&] { return window_state(windows, label); });
  });
  // Answers are queued: each native dialog that opens takes the oldest one.
  shell.add("shell:automation.dialog.answer", [&dialogs](const Args& a, const CallContext&) -> Json {
    // The answer is parsed before it is queued, so one that fails to parse with an exception adds
    // nothing. The reply is the number of answers waiting after the push.
    dialogs.push(DialogScript::parse(a.get<Json>("answer")));
    return static_cast<std::uint64_t>(dialogs.waiting());
  });
  shell.add("shell:automation.drop", [&windows, &main](const Args& a, const CallContext& ctx) -> Json {
    // Paths and position are checked before main.run, so a bad request is refused without reaching
    // the window.
    auto paths = drop_paths(a);
    auto label = target_label(a, ctx);
    auto position = drop_position(a);
    return main.run([&]() -> Json {
      Window* w = windows.find(label);
      if (!w) throw CommandError("no window '" + label + "'");
      w->drop_files(paths, position);
      return nullptr;
    });
  });
}

}  // namespace pelgo::shell

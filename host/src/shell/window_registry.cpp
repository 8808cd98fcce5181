/*
 * Keeps the open windows by label and carries bridge calls from their pages to the dispatcher and
 * back. A call arrives on the main thread, runs on the command pool and posts its answer to the
 * main thread, where the window may be gone by then. Events take the same post, so windows_ is
 * used on the main thread alone and needs no lock. Geometry goes to the state file when a window
 * leaves the map and on save_all().
 */
#include "shell/window_registry.hpp"

#include <chrono>
#include <cstdio>

#include "base/worker_pool.hpp"
#include "core/startup_trace.hpp"

namespace pelgo::shell {

WindowRegistry::WindowRegistry(WindowFactory& factory, WindowStateFile& state, MainThread& main)
    : factory_(factory), state_(state), main_(main) {}

Window& WindowRegistry::create(const WindowOptions& options, bool show) {
  // Closing first saves the old window's geometry, so the lookup below already finds it and the
  // new window takes over its place.
  close(options.label);
  // The handlers hold this, so the registry must outlive their use. menu_handler_ is copied, so a
  // handler set later doesn't reach this window.
  WindowHandlers handlers{
      [this](const std::string& label, BridgeCall call) { on_call(label, std::move(call)); },
      [this](Window& closed, const WindowGeometry& last) { on_closed(closed, last); }, menu_handler_};
  std::shared_ptr<Window> window = factory_.make(options, std::move(handlers));
  // Geometry is applied before the window is shown. A saved visible=false overrides show=true, but
  // a saved true never shows a window that was asked for with show=false.
  if (auto saved = state_.get(options.label)) {
    window->restore(*saved);
    if (!saved->visible) show = false;
  }
  if (show) window->show_and_focus();
  auto& ref = *window;
  windows_[options.label] = std::move(window);
  return ref;
}

void WindowRegistry::close(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  remember(label, it->second->geometry());
  windows_.erase(it);  // the last reference: the window is destroyed now
}

void WindowRegistry::save_all() {
  for (const auto& [label, window] : windows_) remember(label, window->geometry());
}

Window* WindowRegistry::find(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> WindowRegistry::labels() const {
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

void WindowRegistry::act(const std::string& label, const std::string& action, const nlohmann::json& args) {
  Window* w = find(label);
  if (!w) throw PlatformError("no window '" + label + "'");
  if (action == "show" || action == "focus")
    w->show_and_focus();
  else if (action == "hide")
    w->hide();
  else if (action == "minimize")
    w->minimize();
  else if (action == "maximize")
    w->set_maximized(true);
  else if (action == "unmaximize")
    w->set_maximized(false);
  else if (action == "setTitle")
    w->set_title(args.value("title", ""));
  else if (action == "setFullscreen")
    w->set_fullscreen(args.value("fullscreen", false));
  else
    throw PlatformError("unknown window action '" + action + "'");
}

void WindowRegistry::emit_to(const std::string& window, const std::string& event,
                             const nlohmann::json& payload) {
  // The task owns copies, as the caller's arguments may be gone when it runs. The label is looked
  // up only then, so an event for a window closed meanwhile is dropped.
  main_.post([this, window, event, payload] {
    if (auto* w = find(window)) w->dispatch(event, payload);
  });
}

void WindowRegistry::broadcast(const std::string& event, const nlohmann::json& payload) {
  main_.post([this, event, payload] {
    for (auto& [_, w] : windows_) w->dispatch(event, payload);
  });
}

void WindowRegistry::on_call(const std::string& label, BridgeCall call) {
  auto it = windows_.find(label);
  if (!dispatcher_ || it == windows_.end()) return;
  // Held weakly, so a running command doesn't keep a closed window alive. The answer also stays
  // bound to this very window and can't reach a newer one with the same label.
  std::weak_ptr<Window> target = it->second;
  // Copied out so that the worker doesn't read the registry's members; the dispatcher and the main
  // thread object must outlive the queued calls.
  const Dispatcher* dispatcher = dispatcher_;
  MainThread& main = main_;
  startup_trace::mark("bridge call " + call.command);
  const auto asked = std::chrono::steady_clock::now();
  command_pool().submit([target, dispatcher, &main, label, asked, call = std::move(call)] {
    const auto began = std::chrono::steady_clock::now();
    Outcome outcome = dispatcher->dispatch(call.command, call.args, CallContext{label});
    const auto ran = std::chrono::steady_clock::now() - began;
    main.post([target, id = call.id, command = call.command, asked, ran, outcome = std::move(outcome)] {
      // A window closed meanwhile simply never gets its answer.
      if (auto w = target.lock()) w->resolve(id, outcome);
      if (startup_trace::active()) {
        using ms = std::chrono::duration<double, std::milli>;
        char line[200];
        std::snprintf(line, sizeof line, "bridge answer %s after %.1f ms (ran %.1f ms)", command.c_str(),
                      ms(std::chrono::steady_clock::now() - asked).count(), ms(ran).count());
        startup_trace::mark(line);
      }
    });
  });
}

void WindowRegistry::remember(const std::string& label, const WindowGeometry& geometry) {
  // A failed save is only logged, so closing a window goes on and save_all() still reaches the
  // remaining windows.
  try {
    state_.put(label, geometry);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[window-state] %s\n", e.what());
  }
}

void WindowRegistry::on_closed(Window& closed, const WindowGeometry& last) {
  remember(closed.label(), last);
  auto it = windows_.find(closed.label());
  // The label may by now belong to another window or to none, so the entry is removed only if it
  // is this very object.
  if (it == windows_.end() || it->second.get() != &closed) return;
  // Dropped after the native window has finished closing.
  auto keep = std::move(it->second);
  windows_.erase(it);
  main_.post([keep = std::move(keep)] {});
}

}  // namespace pelgo::shell

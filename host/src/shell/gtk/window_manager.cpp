/*
 * Keeps the map of open windows by label and moves work between the main loop and the worker pool.
 * A page's bridge call goes from on_call to a pool thread for dispatch, and the outcome is posted
 * back to the main thread, where the window resolves it. Outgoing events are posted the same way,
 * so the map is read there at delivery. Geometry is stored when a window closes and looked up when
 * one of that label is created.
 */
#include "shell/gtk/window_manager.hpp"

#include <chrono>
#include <cstdio>

#include "core/startup_trace.hpp"
#include "base/worker_pool.hpp"
#include "shell/gtk/main_thread.hpp"

namespace pelgo::shell::gtk {

WindowManager::WindowManager(GtkApplication* app, WebKitWebContext* context, nlohmann::json page_config,
                             bool automation, WindowStateFile& state)
    : app_(app), context_(context), page_config_(std::move(page_config)), automation_(automation), state_(state) {}

std::unique_ptr<WebPage> WindowManager::make_page(const WindowOptions& options) const {
  return std::make_unique<WebPage>(context_, options.label, options.url, page_config_, automation_);
}

WebWindow& WindowManager::create(const WindowOptions& options, bool show, std::unique_ptr<WebPage> page) {
  // Closing comes first so that the old window's geometry is stored before the lookup below asks
  // for it.
  close(options.label);
  if (!page || page->label() != options.label) page = make_page(options);
  GtkAccelGroup* accel = gtk_accel_group_new();
  GtkWidget* menu_bar = menu_factory_ ? menu_factory_(accel, options.label) : nullptr;
  auto window = std::make_shared<WebWindow>(
      app_, std::move(page), options, menu_bar,
      [this](const std::string& label, BridgeCall call) { on_call(label, std::move(call)); },
      [this](WebWindow& closed, const WindowGeometry& last) { on_closed(closed, last); });
  gtk_window_add_accel_group(window->window(), accel);
  // The window holds its own reference to the group, so the one from its creation is dropped here.
  g_object_unref(accel);
  if (auto saved = state_.get(options.label)) {
    window->restore(*saved);
    // A window that was hidden (in the tray) when the program ended comes back hidden.
    if (!saved->visible) show = false;
  }
  if (show) window->show_and_focus();
  auto& ref = *window;
  windows_[options.label] = std::move(window);
  return ref;
}

void WindowManager::close(const std::string& label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return;
  remember(label, it->second->geometry());
  windows_.erase(it);  // the last reference: the window is destroyed now
}

void WindowManager::save_all() {
  for (const auto& [label, window] : windows_) remember(label, window->geometry());
}

WebWindow* WindowManager::find(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<std::string> WindowManager::labels() const {
  std::vector<std::string> out;
  for (const auto& [label, _] : windows_) out.push_back(label);
  return out;
}

void WindowManager::emit_to(const std::string& window, const std::string& event, const nlohmann::json& payload) {
  // The arguments are copied because the caller may have returned by the time this runs. The label
  // is looked up at delivery, so an event for a window closed meanwhile is dropped.
  post_to_main([this, window, event, payload] {
    if (auto* w = find(window)) w->dispatch(event, payload);
  });
}

void WindowManager::broadcast(const std::string& event, const nlohmann::json& payload) {
  post_to_main([this, event, payload] {
    for (auto& [_, w] : windows_) w->dispatch(event, payload);
  });
}

void WindowManager::on_call(const std::string& label, BridgeCall call) {
  if (!dispatcher_) return;
  // A weak reference keeps a slow command from holding a closed window alive. It is locked only on
  // the main thread, so a worker never ends up destroying widgets.
  std::weak_ptr<WebWindow> target = windows_[label];
  const Dispatcher* dispatcher = dispatcher_;
  startup_trace::mark("bridge call " + call.command);
  // Taken before queueing: with 30 ms waiting for a worker, 5 ms running and 2 ms waiting for the
  // main loop, the trace reads "after 37.0 ms (ran 5.0 ms)".
  const auto asked = std::chrono::steady_clock::now();
  command_pool().submit([target, dispatcher, label, asked, call = std::move(call)] {
    const auto began = std::chrono::steady_clock::now();
    Outcome outcome = dispatcher->dispatch(call.command, call.args, CallContext{label});
    const auto ran = std::chrono::steady_clock::now() - began;
    post_to_main([target, id = call.id, command = call.command, asked, ran, outcome = std::move(outcome)] {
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

// A failed save is only logged, so closing goes on and save_all still reaches the remaining
// windows.
void WindowManager::remember(const std::string& label, const WindowGeometry& geometry) {
  try {
    state_.put(label, geometry);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[window-state] %s\n", e.what());
  }
}

void WindowManager::on_closed(WebWindow& closed, const WindowGeometry& last) {
  remember(closed.label(), last);
  auto it = windows_.find(closed.label());
  // Compares the object, not just the label: an entry that now belongs to another window must
  // stay.
  if (it == windows_.end() || it->second.get() != &closed) return;
  // Dropped after the destroy signal has finished with the object.
  auto keep = std::move(it->second);
  windows_.erase(it);
  post_to_main([keep = std::move(keep)] {});
}

}  // namespace pelgo::shell::gtk

/*
 * Hands functions to GLib's default main context and tells whether the caller is on the thread
 * that mark_main_thread recorded; until that is called, current() is false on every thread.
 */
#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <memory>
#include <thread>

namespace pelgo::shell::gtk {
namespace {

std::thread::id g_main_id;

class GtkMainThread final : public MainThread {
 public:
  bool current() const override { return std::this_thread::get_id() == g_main_id; }

  void post(std::function<void()> fn) override {
    auto holder = std::make_unique<std::function<void()>>(std::move(fn));
    // On the thread that is running this context, fn runs inside this call instead of being
    // queued.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        holder.release(),
        [](gpointer p) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(p)); });
  }
};

}  // namespace

void mark_main_thread() { g_main_id = std::this_thread::get_id(); }

MainThread& main_thread() {
  static GtkMainThread thread;
  return thread;
}

}  // namespace pelgo::shell::gtk

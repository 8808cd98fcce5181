/*
 * Remembers which thread is the main one and hands closures to GLib's default main context.
 */
#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <thread>

namespace pelgo::shell::gtk {
namespace {
std::thread::id g_main_id;
}

void mark_main_thread() { g_main_id = std::this_thread::get_id(); }
bool on_main_thread() { return std::this_thread::get_id() == g_main_id; }

void post_to_main(std::function<void()> fn) {
  auto holder = std::make_unique<std::function<void()>>(std::move(fn));
  // If the calling thread already owns the context, GLib runs `fn` before this returns.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        // Makes it run once; the destroy callback then frees it.
        return G_SOURCE_REMOVE;
      },
      holder.release(), [](gpointer p) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(p)); });
}

}  // namespace pelgo::shell::gtk

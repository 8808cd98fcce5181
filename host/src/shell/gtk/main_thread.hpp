#pragma once
// Hand-over of work to the GTK main thread, which owns every window, dialog and widget.
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace pelgo::shell::gtk {

void mark_main_thread();  // called once, from the main thread, at start
bool on_main_thread();

// Queues `fn` on the main loop without waiting.
void post_to_main(std::function<void()> fn);

// Runs `fn` on the main thread and waits for its result (or rethrows its exception).
template <class F>
auto run_on_main(F fn) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if (on_main_thread()) return fn();
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
  auto result = task->get_future();
  post_to_main([task] { (*task)(); });
  return result.get();
}

}  // namespace pelgo::shell::gtk

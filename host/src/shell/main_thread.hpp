#pragma once
// The thread that owns every window, dialog and widget, as the backend's main loop runs it.
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace pelgo::shell {

class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual bool current() const = 0;
  // Queues `fn` on the main loop without waiting.
  virtual void post(std::function<void()> fn) = 0;

  // Runs `fn` on the main thread and waits for its result (or rethrows its exception).
  template <class F>
  auto run(F fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (current()) return fn();
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result.get();
  }
};

}  // namespace pelgo::shell

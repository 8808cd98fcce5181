#pragma once
// Threads for host command tasks. The pool grows while every thread is busy (up to a bound),
// so a long download never starves a quick file query. Work still running when the program
// ends is abandoned, not waited for.
#include <cstddef>
#include <functional>
#include <memory>

namespace pelgo {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> job);

  struct State;  // shared with the threads, which may outlive the pool

 private:
  std::shared_ptr<State> state_;
};

// The shared pool on which host commands run.
WorkerPool& command_pool();

}  // namespace pelgo

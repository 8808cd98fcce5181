/*
 * Runs tasks on worker threads, taking them in the order they were queued, and lets a worker give
 * up its place while its task goes on. leave_current() starts the substitute; run() ends the old
 * thread after its task and notes its id, so that a later leave_current() or the shutdown joins
 * it. The mutex guards the queue, the thread lists and the stop flag.
 */
#include "http/request_pool.hpp"

#include <algorithm>

namespace pelgo::service {
namespace {
thread_local RequestPool* current_pool = nullptr;
thread_local bool leaving = false;
}  // namespace

RequestPool::RequestPool(std::size_t workers) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < std::max<std::size_t>(workers, 1); ++i) spawn_locked();
}

RequestPool::~RequestPool() { shutdown(); }

void RequestPool::spawn_locked() {
  threads_.emplace_back([this] { run(); });
}

void RequestPool::join_finished_locked() {
  for (auto id : finished_) {
    auto it = std::find_if(threads_.begin(), threads_.end(),
                           [id](const std::thread& t) { return t.get_id() == id; });
    if (it == threads_.end()) continue;
    it->join();  // it has only to return from run()
    threads_.erase(it);
  }
  finished_.clear();
}

void RequestPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void RequestPool::run() {
  current_pool = this;
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // The wait ends with an empty queue only when stopping, so tasks still queued at shutdown
      // are run first.
      if (tasks_.empty()) return;  // stopping
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
    if (leaving) {
      std::lock_guard lock(mutex_);
      if (!stopping_) finished_.push_back(std::this_thread::get_id());
      return;
    }
  }
}

void RequestPool::leave_current() {
  RequestPool* pool = current_pool;
  if (!pool || leaving) return;
  std::lock_guard lock(pool->mutex_);
  // Once shutdown has taken the thread list, a new worker would not be joined, so none is started.
  if (pool->stopping_) return;
  leaving = true;
  pool->join_finished_locked();
  pool->spawn_locked();
}

void RequestPool::shutdown() {
  std::list<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && threads_.empty()) return;
    stopping_ = true;
    // The threads are joined outside the lock, because workers need the mutex to take their last
    // tasks and to end.
    threads.swap(threads_);
    finished_.clear();
  }
  ready_.notify_all();
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

}  // namespace pelgo::service

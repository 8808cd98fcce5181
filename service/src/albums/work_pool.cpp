/*
 * Runs queued tasks on a fixed set of threads, oldest first. The queue and both flags are shared
 * under one mutex, and every change to them is followed by a wake-up on the condition variable.
 * Stopping outranks pausing, so a paused pool can still be destroyed.
 */
#include "albums/work_pool.hpp"

#include <cstdio>
#include <exception>

namespace pelgo::service::albums {

WorkPool::WorkPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkPool::set_paused(bool paused) {
  {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }
  ready_.notify_all();
}

void WorkPool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Rechecking the condition under the lock covers spurious wake-ups and tasks another thread
      // took first.
      ready_.wait(lock, [this] { return stopping_ || (!paused_ && !tasks_.empty()); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      // Runs unlocked, so tasks can overlap and may themselves post.
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[albums] background task failed: %s\n", e.what());
    }
  }
}

}  // namespace pelgo::service::albums

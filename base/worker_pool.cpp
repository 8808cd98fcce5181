/*
 * Runs jobs in submission order on detached threads that are started on demand and then kept
 * waiting for more. Queue, counters and stop flag are shared under one mutex, and destroying the
 * pool drops jobs not yet started.
 */
#include "base/worker_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace pelgo {

struct WorkerPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t max_threads = 1;
  bool stopping = false;
};

namespace {

void worker_loop(std::shared_ptr<WorkerPool::State> s) {
  std::unique_lock lock(s->mutex);
  for (;;) {
    ++s->idle;
    s->wake.wait(lock, [&] { return s->stopping || !s->queue.empty(); });
    --s->idle;
    // The wait ends with an empty queue only when the pool is stopping.
    if (s->queue.empty()) break;  // stopping
    auto job = std::move(s->queue.front());
    s->queue.pop_front();
    // Jobs run unlocked, so others can proceed and a job may itself call submit.
    lock.unlock();
    try {
      job();
    } catch (...) {
      // Jobs report their own failures; a stray exception must not end the process.
    }
    lock.lock();
  }
  --s->threads;
}

}  // namespace

WorkerPool::WorkerPool(std::size_t max_threads) : state_(std::make_shared<State>()) {
  state_->max_threads = max_threads == 0 ? 1 : max_threads;
}

WorkerPool::~WorkerPool() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->queue.clear();
  state_->wake.notify_all();
}

void WorkerPool::submit(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(job));
  // A woken thread counts as idle until it gets the lock, so idle is compared with the queue
  // length: two quick submits with one idle thread start a second.
  if (state_->idle < state_->queue.size() && state_->threads < state_->max_threads) {
    ++state_->threads;
    // Threads keep the state alive themselves, so they may outlive the pool object.
    std::thread(worker_loop, state_).detach();
  } else {
    state_->wake.notify_one();
  }
}

WorkerPool& command_pool() {
  static WorkerPool pool(64);
  return pool;
}

}  // namespace pelgo

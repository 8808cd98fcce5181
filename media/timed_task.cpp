#include "media/timed_task.hpp"

#include <atomic>

#include "base/worker_pool.hpp"

namespace pelgo::media {

namespace {
std::atomic<std::chrono::milliseconds::rep> limit_ms{120'000};
thread_local Deadline current_deadline;
}  // namespace

Deadline task_deadline() { return current_deadline; }

DeadlineScope::DeadlineScope(Deadline deadline) : saved_(current_deadline) { current_deadline = deadline; }
DeadlineScope::~DeadlineScope() { current_deadline = saved_; }

std::chrono::milliseconds task_time_limit() { return std::chrono::milliseconds(limit_ms.load()); }
void set_task_time_limit(std::chrono::milliseconds limit) { limit_ms.store(limit.count()); }

void run_blocking(std::function<void()> job) {
  // Separate from the command pool: a decode that never returns must not hold a command thread.
  static WorkerPool pool(64);
  pool.submit(std::move(job));
}

}  // namespace pelgo::media
